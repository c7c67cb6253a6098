#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "nuvex-engine/zipdir/end_record.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"
#include "nuvex-engine/zipdir/zip_errors.hpp"

namespace nuvex::engine::zipdir {

// The entries of exactly the directory's bytes, in order; only `Malformed` fails. A directory
// holding fewer entries than stated is accepted when they run to its end (and there is one);
// bytes that are no header after the stated count are ignored.
std::expected<std::vector<ZipEntry>, ZipDirError> read_central_directory(std::string_view directory,
                                                                         const CentralDirectoryLocation& location);

}  // namespace nuvex::engine::zipdir
