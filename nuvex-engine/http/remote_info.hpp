#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "nuvex-engine/http/http_response.hpp"

namespace nuvex::engine::http {

// Chooses the download's file name from the content disposition, the final URL and the media
// type (the engine's file naming).
using FileNameChooser = std::function<std::string(const std::optional<std::string>& content_disposition,
                                                  const std::string& final_url,
                                                  const std::optional<std::string>& content_type)>;

// What one response says about the remote file.
struct RemoteInfo {
  std::optional<std::uint64_t> total;  // the caller's: it knows whether the answer was whole or a range
  std::string final_url;
  std::string file_name;
  std::optional<std::string> content_type;  // without parameters; may be empty
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  bool ranged = false;  // the caller's: the answer proved that ranges work
  bool accepts_ranges = false;

  static RemoteInfo from_response(const HttpResponse& response, std::optional<std::uint64_t> total, bool ranged,
                                  const FileNameChooser& choose_file_name);

  bool operator==(const RemoteInfo&) const = default;
};

}  // namespace nuvex::engine::http
