#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Random identities from the system's random source: UUIDs of version 4, random names.
namespace nuvex::platform {

// Fills the bytes from the system's random source.
void fill_random(std::span<std::uint8_t> bytes);

// `count` characters drawn uniformly from the 62 ASCII letters and digits.
std::string random_alphanumeric(std::size_t count);

// 16 random bytes with the version (4) and RFC 4122 variant bits set.
std::array<std::uint8_t, 16> random_uuid_bytes();

// A new random UUID as 32 lower-case hexadecimal digits without hyphens: the id of items, queues,
// categories, batches and jobs.
std::string new_uuid();
// A new random UUID in its hyphenated lower-case form (8-4-4-4-12 digits): the id of media jobs.
std::string new_hyphenated_uuid();

// The bytes as lower-case hexadecimal digits.
std::string hex_of(const std::array<std::uint8_t, 16>& bytes);

}  // namespace nuvex::platform
