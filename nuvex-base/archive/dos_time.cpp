/*
 * Packs a local time into the two 16-bit numbers of a ZIP entry; the year is clamped before
 * packing so that its offset from 1980 fits.
 */
#include "nuvex-base/archive/dos_time.hpp"

#include <algorithm>
#include <chrono>

namespace nuvex::archive {

DosTime dos_time(const platform::LocalDateTime& local) {
  using namespace std::chrono;
  const int year = std::clamp(static_cast<int>(local.date.year()), 1980, 2107);
  const year_month_day date{std::chrono::year{year}, local.date.month(), local.date.day()};
  if (!date.ok()) return kDosEpoch;
  const hh_mm_ss<seconds> clock{duration_cast<seconds>(local.time_of_day)};
  const auto hour = static_cast<unsigned>(clock.hours().count());
  const auto minute = static_cast<unsigned>(clock.minutes().count());
  const auto second = std::min(static_cast<unsigned>(clock.seconds().count()), 58u);
  // 2024-03-15 13:45:31 gives the date 44 * 512 + 3 * 32 + 15 = 22639 and the time 13 * 2048 + 45
  // * 32 + 15 = 28079; the odd second is lost.
  return DosTime{static_cast<std::uint16_t>((year - 1980) * 512 + static_cast<unsigned>(date.month()) * 32 +
                                            static_cast<unsigned>(date.day())),
                 static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2)};
}

}  // namespace nuvex::archive
