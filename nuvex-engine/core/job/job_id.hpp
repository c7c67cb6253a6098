#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nuvex::engine::core {

// A job's random identity: a UUID of version 4 drawn from the system's random source.
struct JobId {
  std::array<std::uint8_t, 16> bytes{};

  static JobId random();

  // 32 lower-case hexadecimal digits, no hyphens.
  std::string hex() const;

  bool operator==(const JobId&) const = default;
};

}  // namespace nuvex::engine::core
