// The parser's failure reasons and the URL behaviours stored records rely on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-base/url/idna.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::url {
namespace {

// An input that must fail, with the exact text of its failure.
struct ReasonCase {
  const char* input;
  const char* base;  // nullptr: no base
  const char* reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class FailureReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(FailureReason, NamesTheFault) {
  const ReasonCase& c = GetParam();
  // With a base given as text, the base is parsed as well, so a failure could come from either
  // string.
  auto parsed = c.base ? Url::parse(c.input, std::string_view(c.base)) : Url::parse(c.input);
  // Must be fatal: the next line reads the error, which exists only if parsing failed.
  ASSERT_FALSE(parsed.has_value()) << parsed->href();
  EXPECT_EQ(reason(parsed.error()), c.reason);
}

// Many rows sit just past a limit: port 65536 is one above the largest, 256 does not fit an IPv4
// part, and 0x100000000 is one more than 32 bits hold. U+00AD is dropped by the host mapping,
// which leaves an empty host, and %25 decodes to a "%" that no domain may contain. Tests are named
// by number, since the inputs hold characters a test name cannot.
INSTANTIATE_TEST_SUITE_P(
    Reasons, FailureReason,
    ::testing::Values(
        ReasonCase{"example.com/file.zip", nullptr, "relative URL without a base"},
        ReasonCase{"", nullptr, "relative URL without a base"},
        ReasonCase{"file.zip", "mailto:someone@example.com", "relative URL with a cannot-be-a-base base"},
        ReasonCase{"http://", nullptr, "empty host"},
        ReasonCase{"https://user@/x", nullptr, "empty host"},
        ReasonCase{"http://\xC2\xAD/", nullptr, "empty host"},
        ReasonCase{"http://exa mple.com/", nullptr, "invalid domain character"},
        ReasonCase{"http://exa%25mple.com/", nullptr, "invalid domain character"},
        ReasonCase{"sc://a<b/", nullptr, "invalid domain character"},
        ReasonCase{"http://example.com:65536/", nullptr, "invalid port number"},
        ReasonCase{"http://example.com:8o/", nullptr, "invalid port number"},
        ReasonCase{"http://1.2.3.256/", nullptr, "invalid IPv4 address"},
        ReasonCase{"http://0x100000000/", nullptr, "invalid IPv4 address"},
        ReasonCase{"http://[::1/", nullptr, "invalid IPv6 address"},
        ReasonCase{"http://[1:2:3]/", nullptr, "invalid IPv6 address"},
        ReasonCase{"http://\xE2\x80\x8D.example/", nullptr, "invalid international domain name"},
        ReasonCase{"http://xn--a.\xC3\x9F/", nullptr, "invalid international domain name"}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return "case" + std::to_string(info.index); });

// These two reasons do not come up in the table above, so their texts are checked directly.
TEST(FailureReason, TextsAreTheRecordReaderTexts) {
  EXPECT_EQ(reason(ParseError::set_host_on_cannot_be_a_base_url),
            "a cannot-be-a-base URL doesn\xE2\x80\x99t have a host to set");
  EXPECT_EQ(reason(ParseError::overflow), "URLs more than 4 GB are not supported");
}

TEST(Url, UpperCaseSchemeAndHostAreLowerCasedAndABareHostGetsASlash) {
  auto url = Url::parse("HTTPS://EXAMPLE.COM");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "https://example.com/");
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->pathname(), "/");
  // The path keeps its case.
  EXPECT_EQ(Url::parse("HTTP://Example.COM/Some/File.ZIP")->href(), "http://example.com/Some/File.ZIP");
}

TEST(Url, PartsOfAFullUrl) {
  // White space around the input is dropped. The last "@" ends the credentials, so the earlier one
  // belongs to the password and becomes %40, while the escape %65 stays as written. In the path
  // "b" is removed by "..", and "c" by "%2e%2E", which counts as ".." too, leaving /a/d.
  auto url = Url::parse("  https://us%65r:p@ss@[0:0::1]:8443/a/./b/../c/%2e%2E/d?x=1 2#frag ment\n");
  ASSERT_TRUE(url.has_value()) << reason(url.error());
  EXPECT_EQ(url->href(), "https://us%65r:p%40ss@[::1]:8443/a/d?x=1%202#frag%20ment");
  EXPECT_EQ(url->username(), "us%65r");
  EXPECT_EQ(url->password(), "p%40ss");
  // host carries the port, hostname does not; both keep the brackets of an IPv6 address, with its
  // zeros shortened to "::".
  EXPECT_EQ(url->host(), "[::1]:8443");
  EXPECT_EQ(url->hostname(), "[::1]");
  EXPECT_EQ(url->host_record()->kind, HostKind::ipv6);
  EXPECT_EQ(url->port(), "8443");
  EXPECT_EQ(url->port_or_default(), 8443);
  EXPECT_EQ(url->pathname(), "/a/d");
  EXPECT_EQ(url->search(), "?x=1%202");
  EXPECT_EQ(url->hash(), "#frag%20ment");
  // The origin leaves out the credentials.
  EXPECT_EQ(url->origin(), "https://[::1]:8443");
  EXPECT_EQ(url->href_without_fragment(), "https://us%65r:p%40ss@[::1]:8443/a/d?x=1%202");
}

TEST(Url, DefaultPortIsDroppedAndReportedAsDefault) {
  auto url = Url::parse("http://example.com:80/");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "http://example.com/");
  // A default port looks the same as no port at all; port_or_default brings 80 back from the
  // scheme.
  EXPECT_EQ(url->port(), "");
  EXPECT_FALSE(url->port_number().has_value());
  EXPECT_EQ(url->port_or_default(), 80);
  // A scheme without a known default has nothing to report when the URL names no port.
  EXPECT_FALSE(Url::parse("sc://h/")->port_or_default().has_value());
}

TEST(Url, ResolvesAgainstABase) {
  auto base = Url::parse("https://example.com/dir/page.html?q#f");
  ASSERT_TRUE(base.has_value());
  // The last segment of the base path, page.html, is replaced; "../up" also climbs out of dir.
  EXPECT_EQ(Url::parse("other.zip", *base)->href(), "https://example.com/dir/other.zip");
  EXPECT_EQ(Url::parse("../up", *base)->href(), "https://example.com/up");
  EXPECT_EQ(Url::parse("/root", *base)->href(), "https://example.com/root");
  // Two slashes keep nothing of the base but its scheme.
  EXPECT_EQ(Url::parse("//cdn.example.net/x", *base)->href(), "https://cdn.example.net/x");
  // The base path stays and its query is replaced. A lone fragment, as on the next line, keeps the
  // query too; the base's own fragment is not carried over in either case.
  EXPECT_EQ(Url::parse("?p=2", *base)->href(), "https://example.com/dir/page.html?p=2");
  EXPECT_EQ(Url::parse("#top", *base)->href(), "https://example.com/dir/page.html?q#top");
  EXPECT_EQ(Url::parse("ftp://other/", *base)->href(), "ftp://other/");
  // A base that does not parse fails with its own reason.
  auto bad_base = Url::parse("x", std::string_view("nope"));
  ASSERT_FALSE(bad_base.has_value());
  EXPECT_EQ(bad_base.error(), ParseError::relative_url_without_base);
}

TEST(Url, InternationalHostsAreStoredInAscii) {
  auto url = Url::parse("https://B\xC3\xBC" "cher.example/\xC3\xA9");
  ASSERT_TRUE(url.has_value());
  // The host is written in Punycode, whereas the same kind of character in the path is
  // percent-encoded as UTF-8.
  EXPECT_EQ(url->hostname(), "xn--bcher-kva.example");
  EXPECT_EQ(url->pathname(), "/%C3%A9");
  EXPECT_EQ(*domain_to_ascii("EXAMPLE.com"), "example.com");
}

// Each ill-formed subpart becomes one U+FFFD, written %EF%BF%BD: one for the byte FF, one for the
// cut-off C3, and three for the surrogate's three bytes.
TEST(Url, IllFormedUtf8IsTakenAsReplacementCharacters) {
  auto url = Url::parse("https://example.com/\xFF?\xC3#\xED\xA0\x80");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "https://example.com/%EF%BF%BD?%EF%BF%BD#%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  // In a host the replacement character is not allowed, so the whole URL is refused.
  EXPECT_FALSE(Url::parse("https://exa\xFFmple.com/").has_value());
}

TEST(Url, SettersKeepTheUrlWhenTheValueIsRefused) {
  Url url = *Url::parse("https://example.com/a");
  // The three values fail on a space in the host, a port above 65535 and a scheme that starts with
  // a digit. These setters give no sign of refusal here; the unchanged href shows it.
  url.set_host("bad host");
  url.set_port("99999");
  url.set_protocol("1x");
  EXPECT_EQ(url.href(), "https://example.com/a");
  // set_href does report the refusal, and likewise leaves the URL as it was.
  EXPECT_FALSE(url.set_href("not absolute").has_value());
  EXPECT_EQ(url.href(), "https://example.com/a");
  url.set_pathname("/b c");
  // The "?" and, below, the "#" may be left out of the value; the setter's result has them.
  url.set_search("q=1");
  url.set_hash("h");
  EXPECT_EQ(url.href(), "https://example.com/b%20c?q=1#h");
}

}  // namespace
}  // namespace nuvex::url
