#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace nuvex::core::endpoint {

// Bytes of randomness behind one endpoint token (64 hexadecimal characters).
inline constexpr std::size_t kTokenBytes = 32;

// Fills the span with bytes from a cryptographic source; false when the source fails.
using RandomFill = bool (*)(std::span<std::byte> out);

// The operating system's source (getrandom, retried on interruption).
bool system_random(std::span<std::byte> out);

// A fresh bearer token: kTokenBytes random bytes as lower-case hexadecimal, high half first. The
// program cannot run safely without it: when the source fails, it logs "OS random source" and
// aborts.
std::string draw_token(RandomFill fill = system_random);

}  // namespace nuvex::core::endpoint
