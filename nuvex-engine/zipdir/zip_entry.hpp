#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One entry of an archive's central directory, in directory order.
namespace nuvex::engine::zipdir {

struct ZipEntry {
  // The decoded name (UTF-8), '\' turned into '/' and leading '/' removed: for showing.
  std::string name;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  // Absolute offset of the local header in the file (the archive's prefix included).
  std::uint64_t local_header_offset = 0;
  std::uint32_t crc32 = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  // For local use (extraction); the remote listing ignores them.
  std::string stored_name;               // the name's bytes as stored
  std::uint16_t version_made_by = 0;     // header offset 4; its high byte is the host (3: Unix)
  std::uint32_t external_attributes = 0; // header offset 38; a Unix host's mode in the high 16 bits

  bool operator==(const ZipEntry&) const = default;
};

// Flag bit 0 or method 99 (AES): no password is ever supplied, so the data cannot be read.
bool is_encrypted(const ZipEntry& entry);

// The Unix mode of an entry made on a Unix host, when it states one.
std::optional<std::uint32_t> unix_mode(const ZipEntry& entry);

// A symbolic link by its Unix mode.
bool is_symlink(const ZipEntry& entry);

// A stored name that ends in '/' or '\'.
bool is_folder(const ZipEntry& entry);

// The entry's path relative to a destination folder, '/'-separated, or none when it would leave
// that folder. Read from the stored name (decoded as the listing decodes it, so always UTF-8) with
// '/' and '\' both separators: none for a leading separator, a drive prefix ("C:"), a NUL byte, or
// a ".." that climbs above the start; "." and empty parts are dropped ("a/./b//" gives "a/b").
std::optional<std::string> enclosed_name(const ZipEntry& entry);

// The same rules over a name already decoded (a tar member's path): '/'-separated parts inside
// the destination, or none.
std::optional<std::string> enclosed_path(std::string_view name);

}  // namespace nuvex::engine::zipdir
