/*
 * Checks how raw header values become text, whole seconds or a strong entity tag. The
 * parameterized suites put one raw value into a header map through the shared `with` helper and
 * compare the parsed optional, where an empty optional means the value was refused or absent. The
 * remaining tests cover repeated names, names in mixed case and tags passed in directly.
 */
#include <gtest/gtest.h>

#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"

namespace nuvex::engine::http {
namespace {

using test::with;

struct TextCase {
  const char* label;
  std::string raw;
  std::optional<std::string> text;
};
// GoogleTest finds this overload through the namespace of `TextCase`; without it a failure would
// dump the struct as raw bytes instead of its label.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class HeaderValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(HeaderValueText, IsTrimmedVisibleAsciiOrNothing) {
  const auto& c = GetParam();
  EXPECT_EQ(header_value_text(with("ETag", c.raw), "etag"), c.text);
}

// Non-ASCII is refused even when it is valid UTF-8, as in `high_byte`, while a tab between visible
// characters survives.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderValueText,
                         ::testing::Values(TextCase{"trimmed", "  \"abc\" ", "\"abc\""},
                                           TextCase{"tab_inside", "a\tb", "a\tb"},
                                           TextCase{"only_spaces", "   ", std::nullopt},
                                           TextCase{"high_byte", "caf\xC3\xA9", std::nullopt},
                                           TextCase{"control_byte", "a\x01", std::nullopt}));

TEST(HeaderValueLossy, ReplacesInvalidSequencesAndTrims) {
  // 0xFF cannot start a UTF-8 sequence and becomes U+FFFD (EF BF BD); C3 A9 is valid and stays.
  EXPECT_EQ(header_value_lossy(with("content-disposition", " a\xFF\xC3\xA9 "), "Content-Disposition"),
            "a\xEF\xBF\xBD\xC3\xA9");
  // A value that is blank after trimming gives the same result as a missing header.
  EXPECT_EQ(header_value_lossy(with("x", " "), "x"), std::nullopt);
  EXPECT_EQ(header_value_lossy(HeaderMap{}, "x"), std::nullopt);
}

TEST(HeaderMap, LooksUpNamesWithoutRegardToCaseAndKeepsTheFirstValue) {
  HeaderMap map;
  map.append("Retry-After", "1");
  map.append("retry-after", "2");
  EXPECT_EQ(*map.first("RETRY-AFTER"), "1");
  EXPECT_EQ(retry_after(map), std::chrono::seconds(1));
  // `set` replaces both appended values although their names differ in case.
  map.set("Retry-After", "3");
  EXPECT_EQ(map.values("retry-after"), std::vector<std::string_view>{"3"});
}

struct RetryCase {
  const char* label;
  std::string raw;
  std::optional<std::int64_t> seconds;
};
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.label; }

class RetryAfter : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryAfter, ReadsWholeSeconds) {
  const auto& c = GetParam();
  const auto got = retry_after(with("Retry-After", c.raw));
  if (c.seconds) {
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->count(), *c.seconds);
  } else {
    EXPECT_FALSE(got.has_value());
  }
}

// The last two numbers are neighbours: 2^64 no longer fits in 64 unsigned bits and is refused,
// while 2^64 - 1 still parses.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryAfter,
    ::testing::Values(RetryCase{"plain", "120", 120}, RetryCase{"plus", "+5", 5}, RetryCase{"spaces", " 7 ", 7},
                      RetryCase{"zero", "0", 0}, RetryCase{"minus", "-5", std::nullopt},
                      RetryCase{"lone_plus", "+", std::nullopt}, RetryCase{"lone_minus", "-", std::nullopt},
                      RetryCase{"date", "Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
                      RetryCase{"fraction", "1.5", std::nullopt},
                      RetryCase{"overflow", "18446744073709551616", std::nullopt},
                      // Above the range of a seconds count: saturates instead of wrapping.
                      RetryCase{"u64_max", "18446744073709551615", INT64_MAX}));

TEST(StrongEtag, PassesOnlyTagsBeginningWithAQuote) {
  EXPECT_EQ(strong_etag(std::string("\"a\"")), "\"a\"");
  // A lone quote passes, so the closing quote is not required.
  EXPECT_EQ(strong_etag(std::string("\"")), "\"");
  EXPECT_EQ(strong_etag(std::string("W/\"a\"")), std::nullopt);
  EXPECT_EQ(strong_etag(std::string("abc")), std::nullopt);
  EXPECT_EQ(strong_etag(std::string("")), std::nullopt);
  EXPECT_EQ(strong_etag(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace nuvex::engine::http
