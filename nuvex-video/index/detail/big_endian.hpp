#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuvex::video::index::detail {

// The `count` bytes at `at` as one big-endian number (the caller has checked they are there);
// more than eight bytes keep the low 64 bits.
inline std::uint64_t big_endian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// a + b, false when it overflows.
inline bool add_checked(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) {
  return !__builtin_add_overflow(a, b, &sum);
}

// a + b, at most the largest value.
inline std::uint64_t add_saturated(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return add_checked(a, b, sum) ? sum : UINT64_MAX;
}

}  // namespace nuvex::video::index::detail
