#pragma once

#include <array>
#include <cstdint>
#include <string>

// Random identities: UUIDs of version 4 from the system's random source.
namespace nuvex::platform {

// 16 random bytes with the version (4) and RFC 4122 variant bits set.
std::array<std::uint8_t, 16> random_uuid_bytes();

// A new random UUID as 32 lower-case hexadecimal digits without hyphens: the id of items, queues,
// categories, batches and jobs.
std::string new_uuid();

// The bytes as lower-case hexadecimal digits.
std::string hex_of(const std::array<std::uint8_t, 16>& bytes);

}  // namespace nuvex::platform
