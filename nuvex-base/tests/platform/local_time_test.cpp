/*
 * Converts between UTC instants and local date-times in one fixed zone and checks both directions.
 * An instant always has one local reading, while a local time resolves to one of three variants:
 * Unique, Missing in the spring gap or Ambiguous in the autumn overlap. The zone is process-wide
 * state, set before each test and cleared after it.
 */
#include "nuvex-base/platform/local_time.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <variant>

namespace nuvex::platform {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The rules of Europe/Berlin: CET (+1), CEST (+2) from the last Sunday of March 02:00 to the last
// Sunday of October 03:00.
class LocalTime : public ::testing::Test {
 protected:
  // tzset makes the C library take up the changed TZ; the expected values below hold only under
  // these zone rules.
  void SetUp() override {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
  static system_clock::time_point utc(year_month_day date, system_clock::duration time) {
    return sys_days(date) + time;
  }
};

TEST_F(LocalTime, AnInstantReadsInTheZoneWithItsFraction) {
  // 23:30 UTC plus one hour is 00:30 on the next day, so the date has to move along with the time.
  const auto winter = to_local(utc(2026y / January / 15, 23h + 30min + 250ms));
  EXPECT_EQ(winter.date, 2026y / January / 16);
  EXPECT_EQ(winter.time_of_day, 30min + 250ms);
  const auto summer = to_local(utc(2026y / July / 1, 10h));
  EXPECT_EQ(summer.date, 2026y / July / 1);
  EXPECT_EQ(summer.time_of_day, 12h);
}

TEST_F(LocalTime, AnOrdinaryTimeHasOneInstantThatReadsBack) {
  const LocalDateTime noon{2026y / July / 1, 12h + 500ms};
  const auto resolved = resolve_local(noon);
  ASSERT_TRUE(std::holds_alternative<local::Unique>(resolved));
  EXPECT_EQ(std::get<local::Unique>(resolved).instant, utc(2026y / July / 1, 10h + 500ms));
  EXPECT_EQ(to_local(std::get<local::Unique>(resolved).instant), noon);
}

TEST_F(LocalTime, TheSkippedSpringHourIsMissing) {
  // Clocks jump from 02:00 to 03:00, so 02:30 does not exist, while 01:59 and 03:00 are the valid
  // neighbours on either side of the gap.
  EXPECT_TRUE(std::holds_alternative<local::Missing>(resolve_local({2026y / March / 29, 2h + 30min})));
  EXPECT_TRUE(std::holds_alternative<local::Unique>(resolve_local({2026y / March / 29, 1h + 59min})));
  EXPECT_TRUE(std::holds_alternative<local::Unique>(resolve_local({2026y / March / 29, 3h})));
}

TEST_F(LocalTime, TheRepeatedAutumnHourIsAmbiguousWithBothInstants) {
  const auto resolved = resolve_local({2026y / October / 25, 2h + 30min});
  ASSERT_TRUE(std::holds_alternative<local::Ambiguous>(resolved));
  const auto& both = std::get<local::Ambiguous>(resolved);
  // 02:30 at +2 is 00:30 UTC, and the same reading at +1 is 01:30 UTC, one hour later.
  EXPECT_EQ(both.earlier, utc(2026y / October / 25, 30min));  // still CEST
  EXPECT_EQ(both.later, utc(2026y / October / 25, 1h + 30min));  // CET again
}

TEST_F(LocalTime, DateTimesOrderByDateThenTime) {
  const LocalDateTime late{2026y / May / 1, 23h};
  const LocalDateTime early_next{2026y / May / 2, 1min};
  EXPECT_LT(late, early_next);
  EXPECT_LT((LocalDateTime{2026y / May / 1, 1s}), (LocalDateTime{2026y / May / 1, 1s + 1ns}));
}

}  // namespace
}  // namespace nuvex::platform
