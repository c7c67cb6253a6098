/*
 * Checks how build_request_headers merges caller headers, cookies and a referer into the map that
 * is sent, and which input it rejects. Accepted input is judged by the resulting names, values and
 * order. Rejected input is judged by an invalid_url error that names the offending header.
 */
#include <gtest/gtest.h>

#include "nuvex-engine/http/headers/request_headers.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;
using records::HeaderPair;

// Flattens the map into plain pairs, so that one comparison covers names, values, order and
// duplicates.
std::vector<std::pair<std::string, std::string>> entries(const HeaderMap& map) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : map.entries()) out.emplace_back(e.name, e.value);
  return out;
}

TEST(BuildRequestHeaders, DropsHeadersTheClientOwnsAndKeepsTheRestInOrder) {
  const std::vector<HeaderPair> given = {{"Range", "bytes=0-1"},        {"host", "x"},
                                         {"Accept-Encoding", "gzip"},   {" X-Two ", " a "},
                                         {"Connection", "close"},       {"x-two", "b"},
                                         {"Content-Length", "5"},       {"Transfer-Encoding", "chunked"},
                                         {"If-Range", "\"e\""},         {"User-Agent", "Custom/1"}};
  auto map = build_request_headers(given, std::nullopt, std::nullopt);
  ASSERT_TRUE(map.has_value());
  // Names come out in lower case, and names and values are trimmed, so " X-Two " with " a "
  // becomes x-two: a. The two x-two entries stay separate and in order. The caller's gzip is
  // dropped, and the identity encoding and the default accept follow after the caller's headers.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"x-two", "a"}, {"x-two", "b"}, {"user-agent", "Custom/1"}, {"accept-encoding", "identity"}, {"accept", "*/*"}};
  EXPECT_EQ(entries(*map), want);
}

TEST(BuildRequestHeaders, KeepsAGivenAcceptAndAlwaysSendsIdentityEncoding) {
  auto map = build_request_headers({{"Accept", "text/html"}}, std::nullopt, std::nullopt);
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->values("accept"), std::vector<std::string_view>{"text/html"});
  EXPECT_EQ(map->values("accept-encoding"), std::vector<std::string_view>{"identity"});
}

struct CookieCase {
  const char* name;
  std::optional<std::string> cookies;
  std::vector<std::string_view> sent;
};
void PrintTo(const CookieCase& c, std::ostream* os) { *os << c.name; }

class CookieReplacement : public ::testing::TestWithParam<CookieCase> {};

TEST_P(CookieReplacement, RequestCookiesReplaceExtraCookieHeaders) {
  const auto& c = GetParam();
  // The two extra headers differ in letter case but count as the same name. When the request has
  // the cookie c=3, both are replaced by it; when it has no cookies, both are sent in their given
  // order.
  auto map = build_request_headers({{"Cookie", "a=1"}, {"cookie", "b=2"}}, c.cookies, std::string("https://r/"));
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->values("cookie"), c.sent);
  EXPECT_EQ(map->values("referer"), std::vector<std::string_view>{"https://r/"});
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieReplacement,
                         ::testing::Values(CookieCase{"given", "c=3", {"c=3"}},
                                           CookieCase{"absent", std::nullopt, {"a=1", "b=2"}},
                                           CookieCase{"empty", "", {"a=1", "b=2"}}));

// The expected message repeats the name exactly as the caller wrote it, untrimmed, so a name of
// two spaces yields "header" followed by three spaces. Bad cookies and referers are reported under
// the fixed names Cookie and Referer.
struct BadCase {
  const char* label;
  std::vector<HeaderPair> headers;
  std::optional<std::string> cookies;
  std::optional<std::string> referer;
  std::string message;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class BadHeaders : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadHeaders, FailWithTheNameAsGiven) {
  const auto& c = GetParam();
  auto map = build_request_headers(c.headers, c.cookies, c.referer);
  ASSERT_FALSE(map.has_value());
  EXPECT_EQ(map.error(), EngineError::invalid_url(c.message));
}

// Line breaks in a value have to be refused, since "a\nSet: x" could otherwise reach the server as
// a second header. The referer case passes the length 3 because a string built from the bare
// literal would stop at the NUL and hold just "r", which is valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadHeaders,
    ::testing::Values(BadCase{"space_in_name", {{"X Bad", "v"}}, {}, {}, "header X Bad"},
                      BadCase{"empty_name", {{"  ", "v"}}, {}, {}, "header   "},
                      BadCase{"carriage_return", {{"X-A", "a\rb"}}, {}, {}, "header X-A"},
                      BadCase{"line_feed", {{"X-A", "a\nSet: x"}}, {}, {}, "header X-A"},
                      BadCase{"delete_byte", {{"X-A", "a\x7f"}}, {}, {}, "header X-A"},
                      BadCase{"cookie_line_feed", {}, "a=1\nx", {}, "header Cookie"},
                      BadCase{"referer_nul", {}, {}, std::string("r\0x", 3), "header Referer"}));

TEST(BuildRequestHeaders, AcceptsTabsAndBytesAbove0x7FInValues) {
  auto map = build_request_headers({{"X-A", "a\tb \xC3\xA9"}}, std::nullopt, std::nullopt);
  ASSERT_TRUE(map.has_value());
  // Tab is the control character that must get through, and the two bytes above 0x7F must arrive
  // unchanged.
  EXPECT_EQ(*map->first("x-a"), "a\tb \xC3\xA9");
}

}  // namespace
}  // namespace nuvex::engine::http
