/*
 * Checks the decision behind the caret settings as a plain function, from a table of cases and
 * without a display.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/gtk/caret_blink.hpp"

namespace nuvex::app::gtk {
namespace {

// An empty `given` means the desktop's own values stay in force; otherwise it holds the values to
// set instead.
struct CaretCase {
  const char* name;
  bool software;
  CaretBlink desktop;
  std::optional<CaretBlink> given;
};

class CaretBlinkForViews : public ::testing::TestWithParam<CaretCase> {};

TEST_P(CaretBlinkForViews, KeepsTheCaretSteadyWhereABlinkCostsARepaintOrNoneIsWanted) {
  const auto given = caret_blink_for_views(GetParam().software, GetParam().desktop);
  ASSERT_EQ(given.has_value(), GetParam().given.has_value());
  // Both sides are known to agree here, so an empty answer is the expected one and there is
  // nothing left to compare.
  if (!given) return;
  EXPECT_EQ(given->blink, GetParam().given->blink);
  EXPECT_EQ(given->time_ms, GetParam().given->time_ms);
}

constexpr CaretBlink kSteady{.blink = true, .time_ms = kSteadyCaretCycleMs};

// Each case's name becomes part of the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaretBlinkForViews,
    ::testing::Values(CaretCase{"HardwareKeepsTheDesktopsBlink", false, {true, 1200}, std::nullopt},
                      CaretCase{"HardwareKeepsAnyCycle", false, {true, 500}, std::nullopt},
                      CaretCase{"SoftwareGetsTheSteadyCycle", true, {true, 1200}, kSteady},
                      // Blinking off would make WebKit ask for a frame at every refresh.
                      CaretCase{"NoBlinkWantedGetsTheSteadyCycle", false, {false, 1200}, kSteady},
                      CaretCase{"SoftwareAndNoBlinkWanted", true, {false, 1200}, kSteady}),
    [](const auto& info) { return std::string(info.param.name); });

// GTK's fields wait up to three times the cycle: that stays within an int.
static_assert(static_cast<long long>(kSteadyCaretCycleMs) * 3 <= 2'147'483'647LL);

}  // namespace
}  // namespace nuvex::app::gtk
