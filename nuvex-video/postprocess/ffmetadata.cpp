/*
 * Writes tags and chapters as text for ffmpeg's metadata reader. Values go through one escaping
 * function, and chapter times through one conversion to whole milliseconds that matches the time
 * base written with them.
 */
#include "nuvex-video/postprocess/ffmetadata.hpp"

#include <cmath>
#include <limits>

namespace nuvex::video::postprocess {

std::string escape_ffmetadata(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    // A Windows line end thus becomes a backslash and LF, which the reader takes as a line break
    // inside the value.
    if (c == '\r') continue;
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') out += '\\';
    out += c;
  }
  return out;
}

std::uint64_t chapter_milliseconds(double seconds) {
  const double ms = std::round(seconds * 1000.0);
  // NaN and negative numbers have to leave here, because converting them to an unsigned integer is
  // undefined.
  if (std::isnan(ms) || ms <= 0) return 0;
  // 2^64 is the first double past the range.
  if (ms >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(ms);
}

std::string write_ffmetadata_chapters(const std::optional<PostMetadata>& metadata,
                                      const std::vector<records::Chapter>& chapters) {
  std::string text = ";FFMETADATA1\n";
  if (metadata) {
    const std::pair<std::string_view, const std::optional<std::string>*> tags[] = {
        {"title", &metadata->title},     {"artist", &metadata->artist},           {"date", &metadata->date},
        {"comment", &metadata->comment}, {"description", &metadata->description}, {"synopsis", &metadata->description},
    };
    for (const auto& [key, value] : tags) {
      // The table holds pointers to optionals: the first test is for an absent tag, the second for
      // an empty one.
      if (!*value || (*value)->empty()) continue;
      text.append(key).append("=").append(escape_ffmetadata(**value)).append("\n");
    }
  }
  for (const records::Chapter& chapter : chapters) {
    const std::uint64_t start = chapter_milliseconds(chapter.start);
    const std::uint64_t end = chapter_milliseconds(chapter.end);
    // The comparison follows rounding: a chapter from 1.0001 to 1.0004 seconds is 1000 to 1000 and
    // is left out.
    if (end <= start) continue;
    text += "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(start) + "\nEND=" + std::to_string(end) +
            "\ntitle=" + escape_ffmetadata(chapter.title) + "\n";
  }
  return text;
}

}  // namespace nuvex::video::postprocess
