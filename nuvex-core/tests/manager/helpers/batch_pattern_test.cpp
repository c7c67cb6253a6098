#include "nuvex-core/manager/helpers/batch_pattern.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace nuvex::core::manager::helpers {
namespace {

struct PatternCase {
  const char* name;
  std::string pattern;
  std::vector<std::string> urls;  // expected when no error
  std::optional<BatchPatternError> error;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class BatchPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(BatchPattern, Expands) {
  const auto& c = GetParam();
  const auto got = expand_batch_pattern(c.pattern);
  if (c.error) {
    ASSERT_FALSE(got.has_value()) << c.pattern;
    EXPECT_EQ(got.error(), *c.error);
  } else {
    ASSERT_TRUE(got.has_value()) << got.error().message();
    EXPECT_EQ(*got, c.urls);
  }
}

using E = BatchPatternError;

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchPattern,
    ::testing::Values(
        PatternCase{"Ascending", "file[1-3].zip", {"file1.zip", "file2.zip", "file3.zip"}, {}},
        PatternCase{"Descending", "file[3-1].zip", {"file3.zip", "file2.zip", "file1.zip"}, {}},
        PatternCase{"PaddedTwoDigits", "x[08-10]", {"x08", "x09", "x10"}, {}},
        PatternCase{"SingleCharStartNotPadded",
                    "x[0-10]",
                    {"x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10"},
                    {}},
        PatternCase{"StepReachesEnd", "[1-10:3]", {"1", "4", "7", "10"}, {}},
        PatternCase{"StepStopsShort", "[1-10:4]", {"1", "5", "9"}, {}},
        PatternCase{"StepZero", "a[1-10:0]", {}, E::invalid_range("1-10:0")},
        PatternCase{"StepNotDigits", "a[1-10:x]", {"a[1-10:x]"}, {}},
        PatternCase{"StepEmpty", "a[1-10:]", {"a[1-10:]"}, {}},
        PatternCase{"StepTooLarge",
                    "[1-2:99999999999999999999]",
                    {},
                    E::invalid_range("1-2:99999999999999999999")},
        PatternCase{"BoundTooLarge",
                    "[1-18446744073709551616]",
                    {},
                    E::invalid_range("1-18446744073709551616")},
        PatternCase{"FullWidthDescending",
                    "[18446744073709551615-18446744073709551613]",
                    {"18446744073709551615", "18446744073709551614", "18446744073709551613"},
                    {}},
        PatternCase{
            "HugeRangeSaturates", "[0-18446744073709551615]", {}, E::too_many_urls(UINT64_MAX)},
        PatternCase{"LettersWithStep", "[a-e:2]", {"a", "c", "e"}, {}},
        PatternCase{"LettersDescending", "[z-x]", {"z", "y", "x"}, {}},
        PatternCase{"UpperLetters", "[A-C]", {"A", "B", "C"}, {}},
        PatternCase{"MixedCaseLetters", "[a-C]", {}, E::invalid_range("a-C")},
        PatternCase{"LetterStepZero", "[a-c:0]", {}, E::invalid_range("a-c:0")},
        PatternCase{"DigitAndLetter", "[1-b]", {"[1-b]"}, {}},
        PatternCase{"EmptyStart", "[-5]", {"[-5]"}, {}},
        PatternCase{"NoDash", "[abc]x", {"[abc]x"}, {}},
        PatternCase{"OverLimit", "[0-10000]", {}, E::too_many_urls(10001)},
        PatternCase{"ProductOverLimit", "[1-200]/[1-100]", {}, E::too_many_urls(20000)},
        PatternCase{"FirstRangeSlowest", "[1-2][a-b]", {"1a", "1b", "2a", "2b"}, {}},
        PatternCase{"UnclosedBracket", "a[1-3", {"a[1-3"}, {}},
        PatternCase{"UnopenedBracket", "a]1-3]", {"a]1-3]"}, {}},
        PatternCase{"LiteralThenRange", "[x][1-2]", {"[x]1", "[x]2"}, {}},
        PatternCase{"NoRange", "http://h/a", {"http://h/a"}, {}},
        PatternCase{"Empty", "", {""}, {}}));

TEST(BatchPatternLimit, TenThousandAllowedAndPaddingFollowsLongerBound) {
  const auto all = expand_batch_pattern("u[1-10000]");
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 10000u);
  EXPECT_EQ(all->front(), "u1");
  EXPECT_EQ(all->back(), "u10000");

  const auto img = expand_batch_pattern("img[001-100].jpg");
  ASSERT_TRUE(img.has_value());
  ASSERT_EQ(img->size(), 100u);
  EXPECT_EQ(img->front(), "img001.jpg");
  EXPECT_EQ((*img)[9], "img010.jpg");
  EXPECT_EQ(img->back(), "img100.jpg");

  const auto plain = expand_batch_pattern("img[1-100].jpg");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->front(), "img1.jpg");
  EXPECT_EQ(plain->back(), "img100.jpg");
}

TEST(BatchPatternLimit, ManyRangesFailOnTheProductBeforeBuilding) {
  std::string pattern;
  for (int i = 0; i < 64; ++i) pattern += "[1-10000]";
  const auto got = expand_batch_pattern(pattern);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), E::too_many_urls(UINT64_MAX));
}

// A pasted pattern of 128 KB with one range would build each address with the whole text: 1.2 GB.
// It is refused from the arithmetic alone, before any address is built.
TEST(BatchPatternLimit, LongPatternIsRefusedOnItsTotalSize) {
  const std::string long_text(128 * 1024, 'x');
  const auto got = expand_batch_pattern("http://h/" + long_text + "[1-10000]");
  ASSERT_FALSE(got.has_value());
  const std::uint64_t each = 9 + long_text.size();
  EXPECT_EQ(got.error(), E::too_much_text(10000 * each + 9 * 1 + 90 * 2 + 900 * 3 + 9000 * 4 + 1 * 5));
  EXPECT_EQ(got.error().message().rfind("pattern expands to ", 0), 0u) << got.error().message();

  // A short pattern whose zero padding makes each address 64 KiB long.
  const auto padded = expand_batch_pattern("[1-1000][" + std::string(65535, '0') + "-9]");
  ASSERT_FALSE(padded.has_value());
  const std::uint64_t first_range_bytes = 9 * 1 + 90 * 2 + 900 * 3 + 1 * 4;
  EXPECT_EQ(padded.error(), E::too_much_text(10 * first_range_bytes + 1000 * 10 * 65535ULL));
}

TEST(BatchPatternLimit, TotalSizeAtTheLimitIsAllowed) {
  // 1024 addresses of 16 KiB each: exactly the limit.
  const std::string text(16 * 1024 - 4, 'y');
  const auto at_limit = expand_batch_pattern(text + "[0001-1024]");
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error().message();
  EXPECT_EQ(at_limit->size(), 1024u);
  EXPECT_EQ(at_limit->back(), text + "1024");
  const auto over = expand_batch_pattern(text + "z[0001-1024]");
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), E::too_much_text(kBatchTextLimit + 1024));
}

TEST(BatchPatternError, Messages) {
  EXPECT_EQ(E::invalid_range("1-10:0").message(), "invalid range [1-10:0]");
  EXPECT_EQ(E::too_many_urls(10001).message(), "pattern expands to 10001 URLs (limit 10000)");
  EXPECT_EQ(E::too_much_text(1200050000).message(), "pattern expands to 1200050000 bytes of URLs (limit 16777216)");
}

}  // namespace
}  // namespace nuvex::core::manager::helpers
