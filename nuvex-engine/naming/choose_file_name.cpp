/*
 * Tries the header name, then the address, then a fixed fallback, and cleans whichever it gets
 * before looking for a missing extension.
 */
#include "nuvex-engine/naming/choose_file_name.hpp"

#include "nuvex-engine/naming/content_disposition.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/naming/url_name.hpp"

namespace nuvex::engine::naming {

std::string choose_file_name(const std::optional<std::string>& content_disposition,
                             const url::Url& address,
                             const std::optional<std::string>& content_type,
                             const MimeDatabase& database) {
  std::optional<std::string> raw;
  if (content_disposition) raw = parse_content_disposition(*content_disposition);
  // Also reached when a header is present but yields no name, so an unusable header does not hide
  // the address.
  if (!raw) raw = name_from_url(address);
  std::string name = sanitize_file_name(raw.value_or(std::string(kFallbackName)));
  if (auto with_extension = add_extension_for_mime(name, content_type, database)) {
    return std::move(*with_extension);
  }
  return name;
}

}  // namespace nuvex::engine::naming
