/*
 * Checks trimming, splitting and the white space predicate against Unicode's notion of white space
 * rather than the ASCII one. Two parameterized tests run over tables of byte strings, while the
 * predicate is tested directly on single code points. The tables mix ASCII runs, multi-byte
 * spaces, look-alikes that must stay and ill-formed bytes that must survive.
 */
#include "nuvex-base/text/white_space.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

namespace nuvex::text {
namespace {

// The views point into string literals, which live as long as the program, so the cases can be
// copied freely.
struct TrimCase {
  std::string_view input;
  std::string_view trimmed;
  std::string_view end_trimmed;
  std::string_view start_trimmed;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TrimCase.
void PrintTo(const TrimCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.input)); }

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, DropsUnicodeWhiteSpaceAtTheEnds) {
  EXPECT_EQ(trim(GetParam().input), GetParam().trimmed);
  EXPECT_EQ(trim_end(GetParam().input), GetParam().end_trimmed);
  EXPECT_EQ(trim_start(GetParam().input), GetParam().start_trimmed);
}

// In the last row the trailing space is two bytes, C2 A0. Trimming from the end must take both;
// the row before shows that a C2 without its continuation byte is text.
constexpr TrimCase kTrims[] = {
    {"", "", "", ""},
    {" \t\r\n\v\f", "", "", ""},
    {"  a b  ", "a b", "  a b", "a b  "},
    {"\xC2\xA0name\xE3\x80\x80", "name", "\xC2\xA0name", "name\xE3\x80\x80"},  // U+00A0 and U+3000
    {"\xE2\x80\xAF" "a\xE2\x80\xA8", "a", "\xE2\x80\xAF" "a", "a\xE2\x80\xA8"},  // U+202F and U+2028
    {"\xC2\x85x\xE1\x9A\x80", "x", "\xC2\x85x", "x\xE1\x9A\x80"},               // U+0085 and U+1680
    {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B",
     "\xE2\x80\x8Bx\xE2\x80\x8B"},                                  // U+200B is not white space
    {" \xC2 ", "\xC2", " \xC2", "\xC2 "},                                // an ill-formed byte is kept
    {" \xC2\xA0", "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Texts, Trim, ::testing::ValuesIn(kTrims));

TEST(WhiteSpace, FollowsTheUnicodeProperty) {
  for (char32_t c : {U'\t', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A', U'\u2028', U'\u2029',
                     U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  // Several of these sit right beside a white space character: U+0008 before tab, U+000E after
  // carriage return, U+001F before the space and U+200B after U+200A.
  for (char32_t c : {U'\x08', U'\x0E', U'\x1F', U'a', U'\u180E', U'\u200B', U'\u2060', U'\uFEFF'}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace nuvex::text

namespace nuvex::text {
namespace {

struct SplitCase {
  std::string_view input;
  std::vector<std::string_view> words;
};

class SplitAtWhiteSpace : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtWhiteSpace, GivesTheWordsBetweenRuns) { EXPECT_EQ(split_at_white_space(GetParam().input), GetParam().words); }

// Runs at the ends give no empty words, so input of nothing but white space yields an empty list,
// as the empty string does.
const SplitCase kSplits[] = {
    {"", {}},
    {" \t\r\n ", {}},
    {"a", {"a"}},
    {"  a \t\n b  ", {"a", "b"}},
    {"a,b c", {"a,b", "c"}},
    {"a\xC2\xA0" "b\xE3\x80\x80" "c", {"a", "b", "c"}},  // U+00A0 and U+3000
    {"a\xE2\x80\x8B" "b", {"a\xE2\x80\x8B" "b"}},      // U+200B is not white space
    {"\xC2 x", {"\xC2", "x"}},                        // an ill-formed byte stays in its word
};
INSTANTIATE_TEST_SUITE_P(Texts, SplitAtWhiteSpace, ::testing::ValuesIn(kSplits));

}  // namespace
}  // namespace nuvex::text
