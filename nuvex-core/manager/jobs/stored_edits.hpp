#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/jobs/connection_row.hpp"
#include "nuvex-core/store/download_item.hpp"

// Reading and changing the two JSON values of an item that only the job runners interpret: the
// stored request (`request`) and the stored resume state (`resume`). Each acts on the caller's
// copy; storing it and telling the pages is the caller's work. None fails: a value that does not
// read counts as absent.
namespace nuvex::core::manager::jobs {

// Points the item at a new address for its next start. A stored request that is an object gets
// the text as its `url`, unchanged (other shapes stay as they are). The resume state keeps the
// part file, size, validators and segments with the new address and no final address, so the
// next start resumes the old part file from the new address; it is dropped when the text is
// not a URL or the state does not read (or cannot be written back).
void set_stored_url(store::DownloadItem& item, std::string_view url);

// Sets the credentials of a stored request that is an object: `auth` becomes {username,
// password} (the reader's default scheme then applies), or null for an empty user name.
void set_stored_credentials(store::DownloadItem& item, std::string_view username, std::string_view password);

// One row per segment of the stored resume state, in stored order: speed 0, "idle" while the
// position is below the end, else "done". No rows when there is no state or it does not read.
std::vector<ConnectionRow> stored_segments(const store::DownloadItem& item);

// The stored request when it is an object; none otherwise.
const json::Object* stored_request_object(const store::DownloadItem& item);

// The text under `infoHash` of a stored request that is an object; none otherwise.
std::optional<std::string> stored_info_hash(const store::DownloadItem& item);

}  // namespace nuvex::core::manager::jobs
