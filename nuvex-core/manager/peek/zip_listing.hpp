#pragma once

#include <expected>
#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/core/zip_entry_view.hpp"
#include "nuvex-core/manager/peek/peek_error.hpp"
#include "nuvex-engine/http/remote_reader.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::manager::peek {

// A capture's remote archive as listed once: shared, read-only, by the pending capture and the
// fetches running from it, so every fetch reads the same address and checks the same validators.
struct ZipListing {
  std::vector<engine::zipdir::ZipEntry> entries;  // directory order
  engine::http::RemoteFile remote;                // the capture's request, its size and validators
};

// Lists the pending capture's archive: its request under a copy of the settings, the probed size
// or else one 1-byte read for the total, the reader's ranged reads, and once more when the total
// turns out to differ. `stop` abandons the reads (`cancelled`). Blocks the caller.
std::expected<std::shared_ptr<const ZipListing>, PeekError> list_capture_zip(core::Core& core, std::string_view id,
                                                                             std::stop_token stop = {});

// Whether the entry's data can be read alone: stored or deflated, and not encrypted (flag bit 0).
bool readable_alone(const engine::zipdir::ZipEntry& entry);

// The listing's files for the pages: folders (names ending in '/') left out, every other entry,
// an empty name too, with its position in the whole directory.
std::vector<core::ZipEntryView> zip_entry_views(const ZipListing& listing);

}  // namespace nuvex::core::manager::peek
