#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/jobs/link_record.hpp"
#include "nuvex-core/settings/downloads.hpp"
#include "nuvex-engine/records/download_kind.hpp"
#include "nuvex-engine/records/variant_selection.hpp"
#include "nuvex-video/records/media_info.hpp"
#include "nuvex-video/records/section.hpp"

namespace nuvex::core::manager::capture {

// One download an add path wants (in memory only). An absent kind, file name, category or folder
// is chosen by Core::add_items; every other absent field is simply not given.
struct NewDownload {
  std::string url;  // kept as given, not trimmed
  std::optional<engine::records::DownloadKind> kind;
  std::optional<std::string> file_name;  // sanitized when given
  std::optional<std::filesystem::path> save_dir;
  std::optional<std::string> category;  // an id, not checked
  std::optional<std::uint64_t> size;
  std::string description;
  std::optional<std::string> referer;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> cookies;
  std::optional<std::string> user_agent;
  std::optional<std::string> method;  // only "post" in any case makes a POST
  std::optional<std::string> body;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> checksum;
  std::vector<std::string> mirrors;
  std::optional<settings::ConflictAction> conflict;
  std::optional<std::string> grabber_project;
  std::optional<engine::records::VariantSelection> variant;  // of an HLS or DASH stream
  std::optional<json::Value> request;  // a ready stored request, taken as it is
  std::optional<video::records::MediaInfo> media;

  // True without a method or for "get" in any ASCII case.
  bool is_get() const;
  // Puts a time section on a video download: the file name becomes stem + section label (+ "."
  // and the extension when it has one), the request object's "section" and the media's section
  // are set. A request that is not an object stays as it is.
  void apply_section(const video::records::Section& section);
};

// What the request of a download is built from (request_value_for_capture, probe_link), with
// `file_name` as its name.
jobs::LinkRecord link_record(const NewDownload& download, const std::optional<std::string>& file_name);

}  // namespace nuvex::core::manager::capture
