#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "nuvex-engine/http/client/http_response.hpp"

namespace nuvex::engine::http {

// What one response says about the remote file.
struct RemoteInfo {
  std::optional<std::uint64_t> total;  // the caller's: it knows whether the answer was whole or a range
  std::string final_url;
  std::string file_name;  // chosen from the content disposition, the final URL and the media type
  std::optional<std::string> content_type;  // without parameters; may be empty
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  bool ranged = false;  // the caller's: the answer proved that ranges work
  bool accepts_ranges = false;

  static RemoteInfo from_response(const HttpResponse& response, std::optional<std::uint64_t> total, bool ranged);

  bool operator==(const RemoteInfo&) const = default;
};

}  // namespace nuvex::engine::http
