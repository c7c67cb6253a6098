#include "nuvex-core/capture/url_file_name.hpp"

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::capture {

std::string file_name_from_url(std::string_view address) {
  auto url = url::Url::parse(address);
  if (!url) return std::string(engine::naming::kFallbackName);
  const std::string path = url->pathname();
  std::string_view candidate;
  if (path.starts_with('/')) candidate = std::string_view(path).substr(path.rfind('/') + 1);
  const std::string decoded = text::to_valid_utf8(url::percent_decode(candidate));
  if (!text::trim(decoded).empty()) return engine::naming::sanitize_file_name(decoded);
  // The host as a name: sanitized as well, so that a host such as ".." never becomes a path step.
  if (url->host_record() && !url->hostname().empty()) return engine::naming::sanitize_file_name(url->hostname());
  return std::string(engine::naming::kFallbackName);
}

}  // namespace nuvex::core::capture
