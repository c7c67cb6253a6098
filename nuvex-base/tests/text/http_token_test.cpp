/*
 * Checks which texts count as an HTTP token, the form of header names. Empty text, separators,
 * control bytes and non-ASCII bytes are refused.
 */
#include "nuvex-base/text/http_token.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace nuvex::text {
namespace {

struct TokenCase {
  std::string_view text;
  bool token;
};
// Printing through std::string escapes control bytes, so a line break or NUL stays readable in the
// output.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class HttpToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(HttpToken, TakesLettersDigitsAndTheFifteenSpecials) {
  EXPECT_EQ(is_http_token(GetParam().text), GetParam().token);
}

using namespace std::string_view_literals;
// The sv suffix keeps the length of "a\0b"; without it the view would end at the NUL and hold just
// "a", a valid token.
constexpr TokenCase kTokens[] = {
    {"X-Requested-With", true},
    {"!#$%&'*+-.^_`|~09azAZ", true},
    {"", false},
    {"X Custom", false},
    {" Accept", false},
    {"Accept:", false},
    {"b\r\nX-Injected", false},
    {"a\0b"sv, false},
    {"\"quoted\"", false},
    {"(comment)", false},
    {"caf\xC3\xA9", false},
};
INSTANTIATE_TEST_SUITE_P(Names, HttpToken, ::testing::ValuesIn(kTokens));

}  // namespace
}  // namespace nuvex::text
