/*
 * Runs each text through both the unsigned and the signed parser, since the same digits can fit
 * one range and not the other.
 */
#include "nuvex-base/text/decimal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

namespace nuvex::text {
namespace {

// An empty value means that the parser has to refuse the text.
struct DecimalCase {
  std::string_view text;
  std::optional<std::uint64_t> unsigned_value;
  std::optional<std::int64_t> signed_value;
};
// The quotes make the empty text and a leading space visible in a failure message.
void PrintTo(const DecimalCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Decimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(Decimal, ReadsDigitsWithOneSignWithinRange) {
  EXPECT_EQ(parse_decimal(GetParam().text), GetParam().unsigned_value);
  EXPECT_EQ(parse_signed_decimal(GetParam().text), GetParam().signed_value);
}

// The long numbers sit on the range limits: 18446744073709551615 is the largest unsigned value and
// one more is refused, not wrapped or cut to the limit. A minus sign is refused by the unsigned
// parser.
const DecimalCase kDecimals[] = {
    {"0", 0, 0},
    {"+42", 42, 42},
    {"-1", std::nullopt, -1},
    {"18446744073709551615", 18446744073709551615ull, std::nullopt},
    {"18446744073709551616", std::nullopt, std::nullopt},
    {"9223372036854775807", 9223372036854775807ull, 9223372036854775807ll},
    {"-9223372036854775808", std::nullopt, INT64_MIN},
    {"-9223372036854775809", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {"+", std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt},
    {"-+1", std::nullopt, std::nullopt},
    {"++1", std::nullopt, std::nullopt},
    {" 1", std::nullopt, std::nullopt},
    {"1x", std::nullopt, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Texts, Decimal, ::testing::ValuesIn(kDecimals));

}  // namespace
}  // namespace nuvex::text
