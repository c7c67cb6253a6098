#pragma once

#include <optional>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/jobs/link_record.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::core::manager::jobs {

// The stored request of a captured or added link: the JSON value of a DownloadRequest (all 22
// keys), which the store keeps in the item's `request` column.
// - The address is trimmed and read as a URL; when it does not read, the value is the object
//   {"url": <the address as given>} and nothing else (starting such an item fails).
// - Mirrors that do not read as URLs are dropped. Headers keep their order without the
//   download's own (Cookie, Host, Range, ...; see filter_captured_headers) and without those that
//   are not well formed (a name that is not an HTTP token, a value holding a line break or NUL).
// - Cookies, referrer and user agent are copied, each left out when it holds a line break or NUL;
//   the destination is the folder (empty when none), the file name and the conflict choice
//   (overwrite stays overwrite, everything else renames).
// - Method "post" in any case gives POST with the body; a user name gives credentials with the
//   automatic scheme (password empty when none); a checksum text that reads gives the checksum.
// A request that cannot be written (a folder that is not UTF-8) gives JSON null.
json::Value request_value_for_capture(const LinkRecord& link);

// The request the engine takes for a captured or added link: request_value_for_capture read
// back, with the settings' proxy and HTTP version, through the model-hub step. None when the
// address does not read as a URL or the model-hub step fails (logged). Retries, time stamps and
// the user agent setting are the engine job's to apply.
std::optional<engine::records::DownloadRequest> request_for_capture(const LinkRecord& link,
                                                                    const settings::Settings& settings);

}  // namespace nuvex::core::manager::jobs
