#include "nuvex-base/url/file_path.hpp"

#include "nuvex-base/url/percent_encoding.hpp"

namespace nuvex::url {

std::optional<std::string> file_url_path(const Url& url) {
  if (url.scheme() != "file" || url.has_opaque_path()) return std::nullopt;
  const std::string host = url.hostname();
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (const std::string& segment : url.path_segments()) {
    std::string decoded = percent_decode(segment);
    // A decoded "/" would add a folder the address did not have; a NUL would cut the path short.
    if (decoded.find('/') != std::string::npos || decoded.find('\0') != std::string::npos) return std::nullopt;
    path += '/';
    path += decoded;
  }
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace nuvex::url
