/*
 * Pins down how the headers for a stream request are put together, how cookie text is cleaned, and
 * how the output path is worked out. Cookies come from the format's own header first, then from
 * its cookie text, and last from the page's context, which counts only when stream and page belong
 * to the same site. The tests compare whole header lists where order and spelling matter, and go
 * through cookie_of where only the cookie is of interest.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "nuvex-video/plan/cookie_pairs.hpp"
#include "nuvex-video/plan/expected_output.hpp"
#include "nuvex-video/plan/stream_headers.hpp"

namespace nuvex::video::plan {
namespace {

using records::RequestContext;
using Headers = std::map<std::string, std::string>;

// Passed as the fallback agent when a test wants no User-Agent beyond what the format or the
// context brings.
const std::optional<std::string> kNoAgent;

RequestContext cookie_context() {
  RequestContext context;
  context.cookies = "sid=1";
  return context;
}

// Knows just these two spellings, and the first match wins. A test about any other spelling has to
// compare the whole list instead.
std::optional<std::string> cookie_of(const HeaderList& headers) {
  for (const auto& [name, value] : headers) {
    if (name == "Cookie" || name == "cookie") return value;
  }
  return std::nullopt;
}

TEST(StreamRequestHeaders, KeepsTheFormatsOwnCookie) {
  // Three cookies compete here: the header's own=1, the text's fmt=2 and the context's sid=1,
  // which would be allowed because both hosts are under site.test. The exact comparison shows that
  // the other two are neither merged in nor added as a second header.
  const HeaderList headers = stream_request_headers({{"Cookie", "own=1"}}, "fmt=2", "https://cdn.site.test/v",
                                                    "https://www.site.test/p", cookie_context(), kNoAgent);
  EXPECT_EQ(headers, (HeaderList{{"Cookie", "own=1"}}));
}

TEST(StreamRequestHeaders, UsesTheFormatsCookieText) {
  // Stream and page are on different sites, yet the format's cookie text is still sent, since the
  // site check concerns the context's cookies. Path and secure are attributes and drop out, and
  // the spaces around names and values go.
  const HeaderList headers = stream_request_headers({}, " a=1 ; Path=/; b = 2;secure", "https://other.test/v",
                                                    "https://www.site.test/p", cookie_context(), kNoAgent);
  EXPECT_EQ(cookie_of(headers), "a=1; b=2");
}

TEST(StreamRequestHeaders, AttributesOnlyCookieTextFallsBackToTheContext) {
  // The text holds attributes alone, so it yields no pair and counts as absent. Both hosts are
  // under site.co.uk, which lets the context's cookie through.
  const HeaderList headers = stream_request_headers({}, "Path=/; Secure; HttpOnly", "https://cdn.site.co.uk/v",
                                                    "https://www.site.co.uk/p", cookie_context(), kNoAgent);
  EXPECT_EQ(cookie_of(headers), "sid=1");
}

struct SiteCase {
  const char* stream;
  const char* page;
  bool cookies;
};

class SameSiteCookies : public ::testing::TestWithParam<SiteCase> {};

TEST_P(SameSiteCookies, SendsTheContextsCookiesOnlyToThePagesSite) {
  const SiteCase& c = GetParam();
  const HeaderList headers = stream_request_headers({}, std::nullopt, c.stream, c.page, cookie_context(), kNoAgent);
  EXPECT_EQ(cookie_of(headers).has_value(), c.cookies) << c.stream << " for " << c.page;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SameSiteCookies,
    ::testing::Values(SiteCase{"https://rr3.cdn.Example.com/v", "https://www.example.com/watch", true},
                      SiteCase{"https://video.other.com/v", "https://www.example.com/watch", false},
                      SiteCase{"https://a.example.co.uk/v", "https://b.example.co.uk/p", true},
                      SiteCase{"https://other.co.uk/v", "https://example.co.uk/p", false},
                      SiteCase{"https://a.github.io/v", "https://b.github.io/p", false},
                      SiteCase{"https://co.uk/v", "https://co.uk/p", true},
                      SiteCase{"https://co.uk/v", "https://x.co.uk/p", false},
                      SiteCase{"http://127.0.0.1:8080/v", "http://127.0.0.1/p", true},
                      SiteCase{"http://127.0.0.2/v", "http://127.0.0.1/p", false},
                      SiteCase{"https://cdn.example.com/v", "", false},
                      SiteCase{"not a url", "https://example.com/", false}));

TEST(StreamRequestHeaders, NeverAddsAContextCookieHeader) {
  RequestContext context;
  // Header names are compared without case, so COOKIE is recognised and dropped even though
  // context.cookies is unset. X-Token is not tied to the page's site and goes out to the other
  // host.
  context.headers = {{"COOKIE", "leak=1"}, {"X-Token", "t"}};
  const HeaderList headers = stream_request_headers({}, std::nullopt, "https://cdn.other.test/v",
                                                    "https://www.site.test/p", context, kNoAgent);
  EXPECT_EQ(headers, (HeaderList{{"X-Token", "t"}}));
}

TEST(StreamRequestHeaders, AddsRefererAgentAndContextHeadersOnce) {
  RequestContext context;
  context.referer = "https://www.site.test/p";
  // Three of these lose to an earlier header of the same name in another case: referer to the
  // context's referer field, accept to the format's Accept, and ORIGIN to the Origin before it.
  // The expected order is the format's headers, Referer, User-Agent, then the rest.
  context.headers = {{"referer", "https://elsewhere/"}, {"accept", "*/*"}, {"Origin", "o"}, {"ORIGIN", "p"}};
  const HeaderList headers = stream_request_headers({{"Accept", "video/*"}}, std::nullopt, "https://cdn.site.test/v",
                                                    "https://www.site.test/p", context, std::string("Fallback/1"));
  EXPECT_EQ(headers, (HeaderList{{"Accept", "video/*"},
                                 {"Referer", "https://www.site.test/p"},
                                 {"User-Agent", "Fallback/1"},
                                 {"Origin", "o"}}));
}

// The format's own header beats the other sources and keeps its spelling, the context's agent
// beats the fallback, and with none of them no header is added.
TEST(StreamRequestHeaders, UserAgentRules) {
  RequestContext context;
  EXPECT_TRUE(stream_request_headers({}, std::nullopt, "https://a.test/", "", context, kNoAgent).empty());
  context.user_agent = "Page/2";
  EXPECT_EQ(stream_request_headers({}, std::nullopt, "https://a.test/", "", context, std::string("Fallback/1")),
            (HeaderList{{"User-Agent", "Page/2"}}));
  EXPECT_EQ(stream_request_headers({{"user-agent", "Own/3"}}, std::nullopt, "https://a.test/", "", context, kNoAgent),
            (HeaderList{{"user-agent", "Own/3"}}));
}

TEST(CookiePairs, CleansACookieText) {
  std::vector<std::string> pairs;
  // Pieces are split at semicolons and trimmed. Empty pieces, attributes such as Path=/ and
  // Max-Age=3, and the bare word secure fall away, while c= stays because an empty value is still
  // a pair.
  for (const std::string& pair : cookie_pairs(" a=1 ;; b = 2 ; Path=/ ; secure ;Max-Age=3;c=")) pairs.push_back(pair);
  EXPECT_EQ(pairs, (std::vector<std::string>{"a=1", "b=2", "c="}));
  // The end of the range is std::default_sentinel, so a begin that already equals it means there
  // are no pairs.
  EXPECT_EQ(cookie_pairs("").begin(), std::default_sentinel);
  EXPECT_EQ(cookie_pairs(" ; ;").begin(), std::default_sentinel);
  EXPECT_EQ(format_cookie_header("Domain=x; SameSite=Lax"), std::nullopt);
}

TEST(ExpectedOutputPath, RendersTheTargetExtension) {
  records::VideoInfo video;
  video.id = "abc";
  video.title = "My Video";
  records::OutputOptions options;
  options.output_dir = "/videos";
  records::Choice audio;
  audio.kind = records::ChoiceKind::audio;
  audio.audio_format = records::AudioFormat::wav;
  EXPECT_EQ(expected_output_path(video, audio, options), "/videos/My Video [abc].wav");
  // The row's own format came first above; once it is cleared, the extension comes from the
  // options.
  audio.audio_format.reset();
  options.audio_format = records::AudioFormat::opus;
  EXPECT_EQ(expected_output_path(video, audio, options), "/videos/My Video [abc].opus");
  records::Choice webm;
  webm.container = records::Container::webm;
  // The leading slash does not escape the output folder: the result lies below /videos, whereas
  // joining an absolute path with the filesystem slash operator would discard the left side. The
  // opus option is still set and leaves this row's extension alone.
  options.file_template = "/abs/%(id)s.%(ext)s";
  EXPECT_EQ(expected_output_path(video, webm, options), "/videos/abs/abc.webm");
}

}  // namespace
}  // namespace nuvex::video::plan
