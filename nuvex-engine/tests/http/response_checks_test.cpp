/*
 * Tests the small functions that judge a response by its headers: web page detection, browser
 * checks, media type and range support. It then tests RemoteInfo::from_response, which gathers
 * such details into one record. The header functions run mostly from tables of raw values, while
 * the RemoteInfo tests build detached responses and check the fields one by one.
 */
#include <gtest/gtest.h>

#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/http/response_checks.hpp"

namespace nuvex::engine::http {
namespace {

using test::with;

// A total of nullopt stands for a size that is not known, which is a different case from a small
// size.
struct PageCase {
  const char* label;
  std::string content_type;
  std::optional<std::uint64_t> total;
  bool page;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.label; }

class LooksLikeWebPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(LooksLikeWebPage, Table) {
  const auto& c = GetParam();
  EXPECT_EQ(looks_like_web_page(with("Content-Type", c.content_type), c.total), c.page);
}

// An HTML type counts as a page when the size is unknown or below 2 MiB, that is 2 * 1024 * 1024 =
// 2097152 bytes: 2097151 is still a page and 2097152 is not. Letter case, padding and parameters
// do not matter, but a byte above 0x7F makes the whole value unusable, even when it sits in a
// parameter behind a valid text/html.
INSTANTIATE_TEST_SUITE_P(
    Cases, LooksLikeWebPage,
    ::testing::Values(PageCase{"html_unknown_size", "Text/HTML; charset=utf-8", std::nullopt, true},
                      PageCase{"html_large", "text/html", 5'000'000, false},
                      PageCase{"html_just_below_2mib", "text/html", 2'097'151, true},
                      PageCase{"html_at_2mib", "text/html", 2'097'152, false},
                      PageCase{"xhtml", "application/xhtml+xml", 1000, true},
                      PageCase{"padded", "  text/html  ", 10, true},
                      PageCase{"htm", "text/htm", std::nullopt, false},
                      PageCase{"plain", "text/plain", 10, false},
                      PageCase{"high_byte", "text/html; name=\xC3\xA9", std::nullopt, false},
                      PageCase{"only_spaces", "   ", std::nullopt, false}));

// A missing type is not taken for a page, although the size is unknown here too.
TEST(LooksLikeWebPage, IsFalseWithoutContentType) { EXPECT_FALSE(looks_like_web_page(HeaderMap{}, std::nullopt)); }

struct ChallengeCase {
  const char* label;
  std::string value;
  bool challenge;
};
void PrintTo(const ChallengeCase& c, std::ostream* os) { *os << c.label; }

class BrowserCheck : public ::testing::TestWithParam<ChallengeCase> {};

TEST_P(BrowserCheck, Table) {
  const auto& c = GetParam();
  EXPECT_EQ(is_browser_check(with("CF-Mitigated", c.value)), c.challenge);
}

// The whole value is compared after trimming, ignoring letter case. A longer word or a list that
// merely begins with "challenge" does not match, because the value is not split at commas.
INSTANTIATE_TEST_SUITE_P(Cases, BrowserCheck,
                         ::testing::Values(ChallengeCase{"capitalised", "Challenge", true},
                                           ChallengeCase{"spaced", "  challenge ", true},
                                           ChallengeCase{"upper", "CHALLENGE", true},
                                           ChallengeCase{"challenged", "challenged", false},
                                           ChallengeCase{"list", "challenge, other", false},
                                           ChallengeCase{"high_byte", "challenge\xC3\xA9", false},
                                           ChallengeCase{"empty", "", false}));

TEST(BrowserCheck, IsFalseWithoutTheHeader) { EXPECT_FALSE(is_browser_check(with("server", "cloudflare"))); }

struct TypeCase {
  const char* label;
  std::optional<std::string> raw;
  std::optional<std::string> type;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.label; }

class MediaType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(MediaType, CutsParametersAndKeepsLetterCase) {
  const auto& c = GetParam();
  HeaderMap map;
  // A row without a raw value leaves the header out altogether, so absence is tested separately
  // from a blank value.
  if (c.raw) map.append("content-type", *c.raw);
  EXPECT_EQ(media_type(map), c.type);
}

// The type is cut at the semicolon and trimmed, so " Text/HTML ; charset=utf-8" gives "Text/HTML"
// with its capitals kept; code that compares the result has to ignore case itself. A blank value
// or one with a byte above 0x7F gives nullopt, the same as a missing header.
INSTANTIATE_TEST_SUITE_P(Cases, MediaType,
                         ::testing::Values(TypeCase{"with_charset", " Text/HTML ; charset=utf-8", "Text/HTML"},
                                           TypeCase{"bare", "application/zip", "application/zip"},
                                           TypeCase{"only_parameters", ";charset=utf-8", ""},
                                           TypeCase{"only_spaces", "   ", std::nullopt},
                                           TypeCase{"high_byte", "text/html\x80", std::nullopt},
                                           TypeCase{"absent", std::nullopt, std::nullopt}));

TEST(AcceptsByteRanges, TestsForBytesAnywhereAfterLowerCasing) {
  EXPECT_FALSE(accepts_byte_ranges(with("accept-ranges", "none")));
  EXPECT_TRUE(accepts_byte_ranges(with("accept-ranges", "Bytes")));
  // The test is a plain substring search, so a unit such as x-bytes is accepted as well.
  EXPECT_TRUE(accepts_byte_ranges(with("accept-ranges", "x-bytes")));
  EXPECT_FALSE(accepts_byte_ranges(HeaderMap{}));
}

TEST(RemoteInfo, FromResponseReadsHeadersAndKeepsTheCallersValues) {
  HeaderMap headers;
  headers.append("Content-Type", "application/pdf; x=1");
  headers.append("Content-Disposition", " attachment; filename=\"report.pdf\" ");
  // An ETag made of spaces must be stored as no tag at all, so that it is not later compared as if
  // it were a real validator.
  headers.append("ETag", "  ");
  headers.append("Last-Modified", " Wed, 21 Oct 2015 07:28:00 GMT ");
  headers.append("Accept-Ranges", "bytes");
  // The size and the ranged flag are handed in by the caller and stored unchanged. The name in
  // Content-Disposition wins over the one in the address, so the result is report.pdf and not
  // final.zip.
  const auto info = RemoteInfo::from_response(HttpResponse::detached(200, "https://h/final.zip", headers), 1234, true);
  EXPECT_EQ(info.file_name, "report.pdf");
  EXPECT_EQ(info.final_url, "https://h/final.zip");
  EXPECT_EQ(info.content_type, "application/pdf");
  EXPECT_EQ(info.etag, std::nullopt);
  EXPECT_EQ(info.last_modified, "Wed, 21 Oct 2015 07:28:00 GMT");
  EXPECT_TRUE(info.accepts_ranges);
  EXPECT_EQ(info.total, 1234u);
  EXPECT_TRUE(info.ranged);
}

TEST(RemoteInfo, NamesFromTheFinalAddressAndKeepsAWeakEtag) {
  // There is no Content-Disposition here, so the name comes from the last part of the path,
  // without the query: /dir/final.zip?x=1 gives final.zip. The ETag loses its padding but keeps
  // the W/ prefix, which later comparisons need to recognise it as weak.
  const auto response = HttpResponse::detached(200, "https://h/dir/final.zip?x=1", {{"etag", " W/\"x\" "}});
  const auto info = RemoteInfo::from_response(response, std::nullopt, false);
  EXPECT_EQ(info.etag, "W/\"x\"");
  EXPECT_EQ(info.file_name, "final.zip");
  EXPECT_FALSE(info.accepts_ranges);
  EXPECT_EQ(info.content_type, std::nullopt);
}

}  // namespace
}  // namespace nuvex::engine::http
