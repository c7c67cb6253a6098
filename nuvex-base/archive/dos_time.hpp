#pragma once

#include <cstdint>

#include "nuvex-base/platform/local_time.hpp"

namespace nuvex::archive {

// A modification time as ZIP entries hold it: an MS-DOS date ((year - 1980) * 512 + month * 32 +
// day) and time (hour * 2048 + minute * 32 + seconds / 2).
struct DosTime {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  friend bool operator==(const DosTime&, const DosTime&) = default;
};

// 1980-01-01 00:00:00, the format's own zero time.
inline constexpr DosTime kDosEpoch{(1 << 5) | 1, 0};

// The local time with its year clamped into 1980 to 2107 (month, day and time kept) and its
// seconds capped at 58; a date that is then not valid (29 February moved into a year that is not
// a leap year) gives kDosEpoch.
DosTime dos_time(const platform::LocalDateTime& local);

}  // namespace nuvex::archive
