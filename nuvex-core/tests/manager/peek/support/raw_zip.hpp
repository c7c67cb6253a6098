#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nuvex::core::manager::peek::test {

// One entry as the archive states it: method 8 is deflated here, any other method is stored as
// given (12 and 99 too); `crc` replaces the true CRC-32 of `data`.
struct RawEntry {
  std::string name;
  std::string data;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::optional<std::uint32_t> crc = std::nullopt;
};

// A plain ZIP archive of the entries, in order: local headers with their data, the central
// directory, the end record.
std::string raw_zip(const std::vector<RawEntry>& entries);

// `size` bytes of text that deflate to far less, the same for the same seed.
std::string compressible_bytes(std::size_t size, unsigned seed);

}  // namespace nuvex::core::manager::peek::test
