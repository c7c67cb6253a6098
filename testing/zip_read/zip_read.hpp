#pragma once

#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

// Reads an archive back with libzip, for the tests of what the program writes.
namespace nuvex::testing::zip_read {

struct ZipMember {
  std::string name;
  std::uint64_t size = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::time_t mtime = 0;     // the entry's MS-DOS time as libzip reads it (local time)
  std::string data;          // read only when asked for
};

// The members in archive order; their data too when `with_data`. The failure is libzip's text.
std::expected<std::vector<ZipMember>, std::string> zip_members(const std::filesystem::path& archive,
                                                               bool with_data = true);

// Whether the first local file header carries a ZIP64 extra field (header id 1).
std::expected<bool, std::string> first_entry_is_zip64(const std::filesystem::path& archive);

}  // namespace nuvex::testing::zip_read
