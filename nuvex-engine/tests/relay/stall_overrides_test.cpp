#include <gtest/gtest.h>

#include "nuvex-engine/relay/stall_overrides.hpp"

namespace nuvex::engine::relay {
namespace {

using namespace std::chrono_literals;

struct OverrideCase {
  const char* name;
  std::optional<std::string_view> text;
  std::chrono::seconds stall;
  std::chrono::milliseconds phone;
};

void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }

class StallOverride : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(StallOverride, ReadsWholeSecondsOrGivesTheDefault) {
  EXPECT_EQ(stall_limit_from(GetParam().text), GetParam().stall);
  EXPECT_EQ(phone_stall_timeout_from(GetParam().text), GetParam().phone);
}

INSTANTIATE_TEST_SUITE_P(
    Relay, StallOverride,
    ::testing::Values(OverrideCase{"unset", std::nullopt, 60s, 20000ms}, OverrideCase{"four", "4", 60s, 20000ms},
                      OverrideCase{"five", "5", 60s, 5000ms}, OverrideCase{"nine", "9", 60s, 9000ms},
                      OverrideCase{"ten", "10", 10s, 10000ms}, OverrideCase{"plus_thirty", "+30", 30s, 30000ms},
                      OverrideCase{"with_unit", "30s", 60s, 20000ms}, OverrideCase{"empty", "", 60s, 20000ms},
                      OverrideCase{"negative", "-5", 60s, 20000ms}, OverrideCase{"lone_plus", "+", 60s, 20000ms},
                      OverrideCase{"two_plus", "++30", 60s, 20000ms}, OverrideCase{"space", " 30", 60s, 20000ms},
                      OverrideCase{"two_to_the_64", "18446744073709551616", 60s, 20000ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Relay, OverrideTextsUpToTheLargestWholeNumber) {
  EXPECT_EQ(parse_override("18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(parse_override("18446744073709551616"), std::nullopt);
  EXPECT_EQ(parse_override("+0"), 0u);
  EXPECT_EQ(parse_override("007"), 7u);
}

}  // namespace
}  // namespace nuvex::engine::relay
