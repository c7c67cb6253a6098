#pragma once

#include <cstdint>

// Binary byte units, for sizes written in code ("8 * MiB").
namespace nuvex {

inline constexpr std::uint64_t KiB = 1024;
inline constexpr std::uint64_t MiB = 1024 * KiB;
inline constexpr std::uint64_t GiB = 1024 * MiB;

}  // namespace nuvex
