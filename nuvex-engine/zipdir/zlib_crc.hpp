#pragma once

#include <cstdint>
#include <string_view>

namespace nuvex::engine::zipdir {

// The ZIP CRC-32 of the bytes, from a fresh start or going on from `crc`.
std::uint32_t crc32_of(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace nuvex::engine::zipdir
