#pragma once

#include <cstdint>
#include <string_view>

// The reader's failures and their texts, all in one table (zip_errors.cpp).
namespace nuvex::engine::zipdir {

// Why an archive's directory cannot be listed. The values are stable.
enum class ZipDirError : std::uint8_t {
  NoEndRecord = 0,  // no end of central directory record
  Malformed = 1,    // a record or header contradicts itself or runs past the data
  MultiDisk = 2,    // split over several disks
  TooLarge = 3,     // the directory is larger than kLargestDirectory
};

// Why one entry's data cannot be read. The values are stable.
enum class EntryError : std::uint8_t {
  LocalHeader = 0,        // no local header at the entry's offset, or it runs past the file
  Encrypted = 1,          // flag bit 0 or method 99: no password is ever supplied
  UnsupportedMethod = 2,  // neither stored nor deflate
  DamagedData = 3,        // the inflater refused the data or made no progress
  TooLong = 4,            // more bytes than the stated uncompressed size
  Truncated = 5,          // the data or the deflate stream ends early
  SizeMismatch = 6,       // fewer bytes than the stated uncompressed size
  Checksum = 7,           // the CRC-32 differs from the stated one
};

// The user's text: "invalid Zip archive: ...", "unsupported Zip archive: ...", "Invalid checksum".
std::string_view error_text(ZipDirError error);
std::string_view error_text(EntryError error);

}  // namespace nuvex::engine::zipdir
