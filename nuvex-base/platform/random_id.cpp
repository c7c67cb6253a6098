/*
 * Makes random names and UUIDs, with fill_random() as the source of their bytes.
 * random_alphanumeric() maps bytes to characters and throws some away, while the UUID functions
 * fix the version and variant bits, write the 16 bytes as hex and, for the long form, add hyphens.
 */
#include "nuvex-base/platform/random_id.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <random>
#include <string_view>

namespace nuvex::platform {

void fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // One call may fill only part of the span, so the next goes on from `filled`; an EINTR takes
    // neither branch and is simply tried again.
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // No system source (a very old kernel): the library's device, which reads the same pool.
      std::random_device device;
      for (; filled < bytes.size(); ++filled) bytes[filled] = static_cast<std::uint8_t>(device());
    }
  }
}

std::string random_alphanumeric(std::size_t count) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Bytes from 248 up are passed over, so each of the 62 characters is equally likely.
  constexpr std::uint8_t kFair = 248;
  std::string out;
  out.reserve(count);
  std::array<std::uint8_t, 32> pool{};
  while (out.size() < count) {
    fill_random(pool);
    for (const std::uint8_t b : pool) {
      // 248 is 4 x 62: byte 247 gives index 61, the last character, while 248 to 255 would favour
      // the first eight.
      if (b < kFair && out.size() < count) out.push_back(kAlphabet[b % kAlphabet.size()]);
    }
  }
  return out;
}

std::array<std::uint8_t, 16> random_uuid_bytes() {
  std::array<std::uint8_t, 16> bytes{};
  fill_random(bytes);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return bytes;
}

std::string hex_of(const std::array<std::uint8_t, 16>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

std::string new_uuid() { return hex_of(random_uuid_bytes()); }

std::string new_hyphenated_uuid() {
  std::string text = new_uuid();
  // The hyphens go in from back to front, so that an insertion does not shift the offsets still to
  // come.
  for (std::size_t at : {20u, 16u, 12u, 8u}) text.insert(at, 1, '-');
  return text;
}

}  // namespace nuvex::platform
