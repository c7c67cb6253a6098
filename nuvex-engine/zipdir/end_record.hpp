#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "nuvex-engine/zipdir/zip_errors.hpp"

// Finding the central directory from the archive's last bytes: the end of central directory
// record, and the ZIP64 locator and end record when the archive has them. Plain computation.
namespace nuvex::engine::zipdir {

struct CentralDirectoryLocation {
  std::uint64_t start = 0;        // absolute offset of the directory's first byte
  std::uint64_t size = 0;         // bytes, as stated
  std::uint64_t entry_count = 0;  // as stated
  std::uint64_t prefix = 0;       // bytes in front of the archive (a stub), added to local offsets
  bool operator==(const CentralDirectoryLocation&) const = default;
};

// The ZIP64 end record is not in the bytes at hand: read kZip64EndRecordLength bytes at `offset`.
struct Zip64RecordRequest {
  std::uint64_t offset = 0;
  bool operator==(const Zip64RecordRequest&) const = default;
};

using EndRecordSearch = std::expected<std::variant<CentralDirectoryLocation, Zip64RecordRequest>, ZipDirError>;

// Over the archive's last bytes (its tail, or the whole file) whose first byte is at the absolute
// offset `base`.
EndRecordSearch locate_central_directory(std::string_view bytes, std::uint64_t base);

// The first candidate absolute offset whose whole ZIP64 end record, signature first, lies in the
// bytes (first byte at `base`).
std::optional<std::uint64_t> find_zip64_eocd_record(std::span<const std::uint64_t> candidates,
                                                    std::string_view bytes, std::uint64_t base);

// The bytes from the start of a ZIP64 end record on, the record being at absolute offset `offset`.
std::expected<CentralDirectoryLocation, ZipDirError> parse_zip64_end_record(std::string_view bytes,
                                                                            std::uint64_t offset);

}  // namespace nuvex::engine::zipdir
