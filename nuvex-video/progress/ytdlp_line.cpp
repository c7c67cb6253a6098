/*
 * Sorts one output line of the video tool by its prefix and turns it into an event. Marker lines
 * carry JSON, which is read leniently: a field that is absent or of the wrong kind stays unknown,
 * while text that does not parse gives no event, except for the finished file, where it is taken
 * as the path itself. Bracketed lines go by their tag, either to the download line parser or to a
 * stage lookup. No state is kept, so lines may be parsed in any order.
 */
#include "nuvex-video/progress/ytdlp_line.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/text/float_number.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/progress/download_line.hpp"
#include "nuvex-video/progress/postprocessor_stage.hpp"

namespace nuvex::video::progress {
namespace {

constexpr std::string_view kDownloadMarker = "NUVEX ";
constexpr std::string_view kPostprocessMarker = "NUVEXPP ";
constexpr std::string_view kFileMarker = "NUVEXFILE ";
constexpr std::string_view kErrorPrefix = "ERROR: ";
constexpr std::string_view kWarningPrefix = "WARNING: ";

// A number of the dictionary as a float: a JSON number, or a string that reads as one.
std::optional<double> float_field(const json::Value& dictionary, std::string_view key) {
  const json::Value* value = dictionary.find(key);
  if (value == nullptr) return std::nullopt;
  // The integer forms are tried before the floating one, and text comes last, so both 12 and "12"
  // read as 12.
  if (const auto* u = value->as_u64()) return static_cast<double>(*u);
  if (const auto* i = value->as_i64()) return static_cast<double>(*i);
  if (const auto* f = value->as_f64()) return *f;
  if (const auto* s = value->as_string()) return text::parse_float(*s);
  return std::nullopt;
}

// A count: a finite float not below zero, cut toward zero (the largest count beyond the range).
std::optional<std::uint64_t> count_field(const json::Value& dictionary, std::string_view key) {
  const auto value = float_field(dictionary, key);
  // A negative, infinite or not-a-number value means unknown here, not zero; 1023.9 becomes 1023.
  if (!value || !std::isfinite(*value) || *value < 0) return std::nullopt;
  return text::saturating_u64(*value);
}

std::optional<std::string> string_field(const json::Value& dictionary, std::string_view key) {
  const json::Value* value = dictionary.find(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return *value->as_string();
}

std::optional<YtdlpEvent> download_dictionary(std::string_view rest) {
  auto value = json::parse(rest);
  if (!value) return std::nullopt;
  YtdlpProgress record;
  record.stage = YtdlpStage::Downloading;
  // JSON that is not an object, or an empty object, still gives a record, one that carries the
  // downloading stage and nothing else.
  const json::Object* object = value->as_object();
  if (object != nullptr && !object->empty()) {
    const json::Value& d = *value;
    record.downloaded_bytes = count_field(d, "downloaded_bytes");
    // An exact total wins; the estimate is looked at only when the exact one is absent or
    // unreadable, and only then is the flag set.
    if (auto total = count_field(d, "total_bytes")) {
      record.total_bytes = total;
    } else if (auto estimate = count_field(d, "total_bytes_estimate")) {
      record.total_bytes = estimate;
      record.total_is_estimate = true;
    }
    // The zero test keeps the division defined. 50 of 200 bytes gives 25, and more bytes than the
    // total, as can happen with an estimate, stops at 100.
    if (record.downloaded_bytes && record.total_bytes && *record.total_bytes != 0) {
      record.percent = std::min(static_cast<double>(*record.downloaded_bytes) / static_cast<double>(*record.total_bytes) * 100.0, 100.0);
    } else {
      // Without a usable total the tool's own figure is taken as it stands, without the cap at
      // 100.
      record.percent = float_field(d, "_percent");
    }
    record.speed = float_field(d, "speed");
    record.eta = count_field(d, "eta");
    record.fragment_index = count_field(d, "fragment_index");
    record.fragment_count = count_field(d, "fragment_count");
    record.filename = string_field(d, "filename");
    record.status = string_field(d, "status");
  }
  return YtdlpEvent{YtdlpEvent::Progress{std::move(record)}};
}

std::optional<YtdlpEvent> postprocess_dictionary(std::string_view rest) {
  auto value = json::parse(rest);
  if (!value) return std::nullopt;
  YtdlpProgress record;
  // A missing or non-string name becomes the empty string, so the field is set before the next
  // line dereferences it for the stage lookup.
  record.postprocessor = string_field(*value, "postprocessor").value_or(std::string());
  record.stage = postprocessor_stage(*record.postprocessor);
  record.status = string_field(*value, "status");
  return YtdlpEvent{YtdlpEvent::Progress{std::move(record)}};
}

YtdlpEvent output_file(std::string_view rest) {
  rest = text::trim(rest);
  // A JSON string is decoded, so its quotes and escapes are gone from the path; anything else is
  // kept as the trimmed text, so this marker gives an event even when nothing follows it.
  if (auto value = json::parse(rest); value && value->is_string()) return YtdlpEvent{YtdlpEvent::OutputFile{*value->as_string()}};
  return YtdlpEvent{YtdlpEvent::OutputFile{std::string(rest)}};
}

// The file a post-processing log line names: after "into \"" (a quoted target), else after
// "Destination: ", trailing quotes removed.
std::optional<std::string> logged_file(std::string_view rest) {
  std::string_view found;
  // The offsets 6 and 13 are the lengths of the searched texts. A rest of: Merging formats into
  // "a.mkv" leaves a.mkv once the closing quote is stripped.
  if (const auto into = rest.find("into \""); into != std::string_view::npos) {
    found = rest.substr(into + 6);
  } else if (const auto destination = rest.find("Destination: "); destination != std::string_view::npos) {
    found = rest.substr(destination + 13);
  } else {
    return std::nullopt;
  }
  while (found.ends_with('"')) found.remove_suffix(1);
  return std::string(found);
}

std::optional<YtdlpEvent> bracketed_line(std::string_view line) {
  // The caller has checked that the line starts with '[', so the search begins after it. In
  // "[download] x" the bracket closes at 9 and the tag is the 8 characters from 1.
  const auto close = line.find(']', 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view tag = line.substr(1, close - 1);
  const std::string_view rest = text::trim(line.substr(close + 1));
  if (tag == "download") {
    auto record = parse_download_line(rest);
    if (!record) return std::nullopt;
    return YtdlpEvent{YtdlpEvent::Progress{std::move(*record)}};
  }
  const auto stage = log_tag_stage(tag);
  if (!stage) return std::nullopt;
  YtdlpProgress record;
  record.stage = *stage;
  record.status = "processing";
  record.postprocessor = std::string(tag);
  record.filename = logged_file(rest);
  return YtdlpEvent{YtdlpEvent::Progress{std::move(record)}};
}

}  // namespace

std::optional<YtdlpEvent> parse_ytdlp_progress(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // This must stay ahead of the front() call below, which needs at least one character.
  if (line.empty()) return std::nullopt;
  // The space that ends each marker keeps "NUVEX " from matching a "NUVEXPP " or "NUVEXFILE "
  // line, so these tests do not depend on their order.
  if (line.starts_with(kDownloadMarker)) return download_dictionary(line.substr(kDownloadMarker.size()));
  if (line.starts_with(kPostprocessMarker)) return postprocess_dictionary(line.substr(kPostprocessMarker.size()));
  if (line.starts_with(kFileMarker)) return output_file(line.substr(kFileMarker.size()));
  if (line.starts_with(kErrorPrefix)) return YtdlpEvent{YtdlpEvent::Error{std::string(line.substr(kErrorPrefix.size()))}};
  if (line.starts_with(kWarningPrefix)) return YtdlpEvent{YtdlpEvent::Warning{std::string(line.substr(kWarningPrefix.size()))}};
  if (line.front() == '[') return bracketed_line(line);
  return std::nullopt;
}

bool is_key_value_line(std::string_view line) {
  line = text::trim(line);
  const auto equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return false;
  // "out_time=5" passes; "Title=x" fails on the capital and "a b=1" on the space. What follows the
  // first '=' is not looked at.
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(equals), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace nuvex::video::progress
