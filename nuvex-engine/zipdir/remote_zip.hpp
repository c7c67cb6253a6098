#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>
#include <variant>
#include <vector>

#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"
#include "nuvex-engine/zipdir/zip_errors.hpp"
#include "nuvex-engine/zipdir/zip_listing.hpp"

namespace nuvex::engine::http {
class RemoteFile;
}

namespace nuvex::engine::zipdir {

using RemoteListError = std::variant<ZipDirError, records::EngineError>;

// The entries of an archive on a web server of `size` bytes, with at most three ranged reads (the
// tail, perhaps the ZIP64 record, the directory in front of the tail). A failed read's engine
// error is returned unchanged; `tally` counts the reads and their bytes.
std::expected<std::vector<ZipEntry>, RemoteListError> list_remote_zip(const http::RemoteFile& file, std::uint64_t size,
                                                                      std::stop_token stop = {},
                                                                      ReadTally* tally = nullptr);

}  // namespace nuvex::engine::zipdir
