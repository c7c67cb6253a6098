#include <gtest/gtest.h>

#include "nuvex-engine/http/headers/content_range.hpp"

namespace nuvex::engine::http {
namespace {

struct RangeCase {
  const char* label;
  const char* value;
  std::optional<ContentRange> want;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.label; }

class ParseContentRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ParseContentRange, Table) {
  const auto& c = GetParam();
  EXPECT_EQ(parse_content_range(c.value), c.want) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseContentRange,
    ::testing::Values(RangeCase{"full", "bytes 0-99/100", ContentRange{0, 99, 100}},
                      RangeCase{"star_total", "bytes 5-9/*", ContentRange{5, 9, std::nullopt}},
                      RangeCase{"spaces_everywhere", "  bytes   5 - 9 /  100 ", ContentRange{5, 9, 100}},
                      RangeCase{"plus_signs", "bytes +1-+2/+3", ContentRange{1, 2, 3}},
                      RangeCase{"single_byte", "bytes 7-7/8", ContentRange{7, 7, 8}},
                      RangeCase{"reversed", "bytes 9-5/100", std::nullopt},
                      RangeCase{"no_total", "bytes 0-99", std::nullopt},
                      RangeCase{"equals_sign", "bytes=0-99/100", std::nullopt},
                      RangeCase{"capital_unit", "Bytes 0-99/100", std::nullopt},
                      RangeCase{"suffix_form", "bytes -5/100", std::nullopt},
                      RangeCase{"lone_sign", "bytes +-5/100", std::nullopt},
                      RangeCase{"bad_total", "bytes 0-9/x", std::nullopt},
                      RangeCase{"overflow", "bytes 0-18446744073709551616/1", std::nullopt},
                      RangeCase{"max", "bytes 0-18446744073709551615/*",
                                ContentRange{0, UINT64_MAX, std::nullopt}}));

TEST(ParseUnsatisfiedRange, ReadsOnlyTheStarForm) {
  EXPECT_EQ(parse_unsatisfied_range("bytes */1234"), 1234u);
  EXPECT_EQ(parse_unsatisfied_range(" bytes  */ 0 "), 0u);
  EXPECT_EQ(parse_unsatisfied_range("bytes */+7"), 7u);
  EXPECT_EQ(parse_unsatisfied_range("bytes * /1234"), std::nullopt);
  EXPECT_EQ(parse_unsatisfied_range("bytes 0-1/1234"), std::nullopt);
  EXPECT_EQ(parse_unsatisfied_range("bytes */"), std::nullopt);
  EXPECT_EQ(parse_unsatisfied_range("*/5"), std::nullopt);
}

}  // namespace
}  // namespace nuvex::engine::http
