#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-engine/records/download_kind.hpp"

namespace nuvex::core::manager::core {

// Where a link waiting for a decision came from.
enum class CaptureSource : std::uint8_t { manual, browser, clipboard, batch, grabber };
constexpr auto json_enum(std::type_identity<CaptureSource>) {
  using S = CaptureSource;
  return json::enumeration<S>("CaptureSource", {{S::manual, "manual"},
                                                {S::browser, "browser"},
                                                {S::clipboard, "clipboard"},
                                                {S::batch, "batch"},
                                                {S::grabber, "grabber"}});
}

// One link waiting for the user's decision in the capture window. JSON keys in this order.
struct PendingCapture {
  std::string id;
  CaptureSource source = CaptureSource::manual;
  engine::records::DownloadKind kind;
  std::string url;
  std::optional<std::string> final_url;
  std::string file_name;
  std::optional<std::uint64_t> size;
  std::optional<std::string> mime;
  std::optional<bool> resumable;
  std::string category;
  std::filesystem::path save_dir;
  std::optional<std::string> referer;
  std::optional<std::string> page_url;
  std::string description;
  bool probing = false;
  std::optional<std::string> probe_error;
  bool exists = false;
  bool needs_auth = false;
  bool operator==(const PendingCapture&) const = default;
};
constexpr auto json_record(std::type_identity<PendingCapture>) {
  using json::field;
  using P = PendingCapture;
  return json::record<P>(
      "PendingCapture", field("id", &P::id), field("source", &P::source),
      field<store::DownloadKindCodec>("kind", &P::kind), field("url", &P::url), field("finalUrl", &P::final_url),
      field("fileName", &P::file_name), field("size", &P::size), field("mime", &P::mime),
      field("resumable", &P::resumable), field("category", &P::category), field("saveDir", &P::save_dir),
      field("referer", &P::referer), field("pageUrl", &P::page_url), field("description", &P::description),
      field("probing", &P::probing), field("probeError", &P::probe_error), field("exists", &P::exists),
      field("needsAuth", &P::needs_auth));
}

// Whether the proposed folder can be written (is UTF-8); a list leaves the capture out otherwise.
inline bool paths_are_utf8(const PendingCapture& capture) { return text::is_valid_utf8(capture.save_dir.native()); }

}  // namespace nuvex::core::manager::core
