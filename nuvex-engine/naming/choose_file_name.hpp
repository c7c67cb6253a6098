#pragma once

#include <optional>
#include <string>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/naming/mime_extension.hpp"

namespace nuvex::engine::naming {

// The file name for a download from what a response says: the Content-Disposition name, else the
// address's last path segment, else "download"; sanitized, with an extension from the content
// type when it has none of its own.
std::string choose_file_name(const std::optional<std::string>& content_disposition,
                             const url::Url& address,
                             const std::optional<std::string>& content_type,
                             const MimeDatabase& database = MimeDatabase::system());

}  // namespace nuvex::engine::naming
