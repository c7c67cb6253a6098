#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-engine/records/download_kind.hpp"

namespace nuvex::core::capture {

// Where a pending capture came from: the add-URL window and launch arguments (manual), the
// browser extension (browser), copied links (clipboard); batch and grabber have no caller here.
enum class CaptureSource { manual, browser, clipboard, batch, grabber };

constexpr auto json_enum(std::type_identity<CaptureSource>) {
  using S = CaptureSource;
  return json::enumeration<S>("CaptureSource", {{S::manual, "manual"},
                                                {S::browser, "browser"},
                                                {S::clipboard, "clipboard"},
                                                {S::batch, "batch"},
                                                {S::grabber, "grabber"}});
}

// What the capture window sees of one link waiting for the user's decision: the proposal made when
// it arrived and what its probe learnt.
struct PendingCapture {
  std::string id;  // 32 lower-case hexadecimal digits
  CaptureSource source = CaptureSource::manual;
  engine::records::DownloadKind kind;
  std::string url;
  std::optional<std::string> final_url;  // after redirects, from an answered probe
  std::string file_name;
  std::optional<std::uint64_t> size;
  std::optional<std::string> mime;
  std::optional<bool> resumable;  // none until a probe answered
  std::string category;           // a category id
  std::filesystem::path save_dir;
  std::optional<std::string> referer;
  std::optional<std::string> page_url;
  std::string description;
  bool probing = false;
  std::optional<std::string> probe_error;
  bool exists = false;  // an entry of that name is in that folder
  bool needs_auth = false;
  bool operator==(const PendingCapture&) const = default;
};

constexpr auto json_record(std::type_identity<PendingCapture>) {
  using json::field;
  using C = PendingCapture;
  return json::record<C>("PendingCapture", field("id", &C::id), field("source", &C::source),
                         field<store::DownloadKindCodec>("kind", &C::kind), field("url", &C::url),
                         field("finalUrl", &C::final_url), field("fileName", &C::file_name), field("size", &C::size),
                         field("mime", &C::mime), field("resumable", &C::resumable), field("category", &C::category),
                         field("saveDir", &C::save_dir), field("referer", &C::referer), field("pageUrl", &C::page_url),
                         field("description", &C::description), field("probing", &C::probing),
                         field("probeError", &C::probe_error), field("exists", &C::exists),
                         field("needsAuth", &C::needs_auth));
}

// Whether the proposed folder can be written (is UTF-8); a list leaves the capture out otherwise.
inline bool paths_are_utf8(const PendingCapture& capture) { return text::is_valid_utf8(capture.save_dir.native()); }

}  // namespace nuvex::core::capture
