/*
 * Checks the reading of floating-point text and the conversion of a double to an unsigned 64-bit
 * number. Out-of-range text still parses, to infinity or zero, and the conversion holds values at
 * its limits.
 */
#include "nuvex-base/text/float_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nuvex::text {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ParseFloat, ReadsTheStandardGrammarOnly) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.7", 12.7},     {"+1.5", 1.5},      {"-5", -5.0},      {".5", 0.5},         {"1.", 1.0},
      {"1.52e+03", 1520}, {"1E3", 1000},      {"inf", kInf},     {"-Infinity", -kInf}, {"1e400", kInf},
      {"-1e400", -kInf},  {"1e-400", 0.0},    {"", std::nullopt}, {"+", std::nullopt},  {"+-1", std::nullopt},
      {" 1", std::nullopt}, {"1 ", std::nullopt}, {"x", std::nullopt}, {"0x10", std::nullopt},
      {"nan(1)", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_float(c.text), c.value) << c.text;
  // NaN is unequal to itself, so it cannot be a row of the table above and needs its own check.
  const auto nan = parse_float("NaN");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(SaturatingU64, CutsTowardZeroAndHoldsTheRange) {
  EXPECT_EQ(saturating_u64(12.7), 12u);
  EXPECT_EQ(saturating_u64(-5), 0u);
  EXPECT_EQ(saturating_u64(std::nan("")), 0u);
  // This is 2^64, one past the largest result; a plain cast of it would be undefined behaviour.
  EXPECT_EQ(saturating_u64(18446744073709551616.0), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturating_u64(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturating_u64(9007199254740992.0), 9007199254740992u);
}

}  // namespace
}  // namespace nuvex::text
