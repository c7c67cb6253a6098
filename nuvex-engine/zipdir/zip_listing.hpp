#pragma once

#include <cstdint>
#include <expected>
#include <variant>
#include <vector>

#include "nuvex-engine/zipdir/byte_source.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"
#include "nuvex-engine/zipdir/zip_errors.hpp"

// Listing an archive from its tail: the end record (and the ZIP64 record, read separately when it
// is not in the tail), then the directory, with at most three reads of the source.
namespace nuvex::engine::zipdir {

// Reads a listing made of its source, and their bytes.
struct ReadTally {
  std::uint64_t reads = 0;
  std::uint64_t bytes = 0;
};

using ListError = std::variant<ZipDirError, SourceFailed>;

// The entries of the archive of `size` bytes in `source`, in directory order. Reads the last
// kRemoteTailLength bytes (or the whole file), possibly the 56-byte ZIP64 record, and the part of
// the directory in front of the tail; a directory above kLargestDirectory is TooLarge.
std::expected<std::vector<ZipEntry>, ListError> list_zip(ByteSource& source, std::uint64_t size,
                                                         ReadTally* tally = nullptr);

}  // namespace nuvex::engine::zipdir
