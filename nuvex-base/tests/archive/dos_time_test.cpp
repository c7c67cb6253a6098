/*
 * Checks how local times become the two 16-bit DOS fields, one table row for each edge: years
 * outside 1980 to 2107, odd seconds and 29 February. The expected values are packed here on their
 * own, apart from the tested function.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "nuvex-base/archive/dos_time.hpp"

namespace nuvex::archive {
namespace {

using namespace std::chrono;

struct DosCase {
  const char* name;
  year_month_day date;
  seconds time;
  DosTime expected;
};
void PrintTo(const DosCase& c, std::ostream* out) { *out << c.name; }

// Year since 1980 from bit 9, month from bit 5, then day: 2024-03-15 gives 44 * 512 + 3 * 32 + 15
// = 22639. Seconds are kept in steps of two, so 7 and 6 both pack as 3.
constexpr DosTime dos(int year, unsigned month, unsigned day, unsigned h, unsigned m, unsigned s) {
  return DosTime{static_cast<std::uint16_t>((year - 1980) * 512 + month * 32 + day),
                 static_cast<std::uint16_t>(h * 2048 + m * 32 + s / 2)};
}

class DosTimes : public ::testing::TestWithParam<DosCase> {};

TEST_P(DosTimes, ClampTheYearAndHalveTheSeconds) {
  const auto& c = GetParam();
  EXPECT_EQ(dos_time(platform::local_at(c.date, c.time)), c.expected);
}

// 29 February is the odd case of clamping: 1976 becomes 1980, a leap year, and the day stays; 2112
// becomes 2107, which has no such day, and the result is the epoch.
INSTANTIATE_TEST_SUITE_P(
    Dates, DosTimes,
    ::testing::Values(
        DosCase{"Ordinary", 2024y / 3 / 15, hours(9) + minutes(41) + seconds(7), dos(2024, 3, 15, 9, 41, 6)},
        DosCase{"BeforeTheFormatYearKeepsMonthDayAndTime", 1975y / 5 / 10, hours(14) + minutes(30) + seconds(59),
                dos(1980, 5, 10, 14, 30, 58)},
        DosCase{"SecondsCappedAt58", 2000y / 1 / 1, hours(23) + minutes(59) + seconds(59), dos(2000, 1, 1, 23, 59, 58)},
        DosCase{"LastYear", 2107y / 12 / 31, hours(0), dos(2107, 12, 31, 0, 0, 0)},
        DosCase{"AfterTheLastYear", 2200y / 7 / 4, hours(12), dos(2107, 7, 4, 12, 0, 0)},
        DosCase{"LeapDayMovedIntoANonLeapYear", 2112y / 2 / 29, hours(10), kDosEpoch},
        DosCase{"LeapDayMovedIntoALeapYear", 1976y / 2 / 29, hours(10), dos(1980, 2, 29, 10, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DosTimes, TheEpochIsTheFirstOf1980) { EXPECT_EQ(kDosEpoch, dos(1980, 1, 1, 0, 0, 0)); }

}  // namespace
}  // namespace nuvex::archive
