#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/url/url.hpp"
#include "nuvex-core/grabber/robots.hpp"
#include "nuvex-core/grabber/site.hpp"
#include "nuvex-core/grabber/url_names.hpp"

namespace nuvex::core::grabber {
namespace {

url::Url u(const std::string& text) { return *url::Url::parse(text); }

struct ScopeCase {
  Scope scope;
  std::string start, candidate;
  bool in;
};

class InScope : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(InScope, FollowsTheScopeRules) {
  const ScopeCase& c = GetParam();
  EXPECT_EQ(in_scope(c.scope, u(c.start), u(c.candidate)), c.in) << c.start << " -> " << c.candidate;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InScope,
    ::testing::Values(ScopeCase{Scope::any, "https://a.test/", "data:text/plain,x", false},
                      ScopeCase{Scope::any, "https://a.test/", "https://b.test/", true},
                      ScopeCase{Scope::same_host, "https://A.test:80/", "http://a.TEST:8080/x", true},
                      ScopeCase{Scope::same_host, "https://a.test/", "https://www.a.test/", false},
                      ScopeCase{Scope::same_domain, "https://www.a.test/", "https://cdn.a.test/", true},
                      ScopeCase{Scope::same_domain, "https://a.github.io/", "https://b.github.io/", false},
                      ScopeCase{Scope::same_domain, "http://10.0.0.1/", "http://192.168.0.1/", false},
                      ScopeCase{Scope::sub_path, "https://a.test/gallery/index.html", "https://a.test/gallery/2024/a.html", true},
                      ScopeCase{Scope::sub_path, "https://a.test/gallery/index.html", "https://a.test/Gallery/a.html", false},
                      ScopeCase{Scope::sub_path, "https://a.test/index.html", "https://a.test/any/where.html", true},
                      ScopeCase{Scope::sub_path, "https://a.test/gallery/", "https://b.test/gallery/x", false}));

TEST(RegistrableDomain, RowsOfTheLabelRuleAndTheSuffixList) {
  EXPECT_EQ(registrable_domain("localhost"), "localhost");
  EXPECT_EQ(registrable_domain("a.b.com.au"), "b.com.au");
  EXPECT_EQ(registrable_domain("x.y.gov.uk"), "y.gov.uk");
  EXPECT_EQ(registrable_domain("shop.example.org"), "example.org");
  EXPECT_EQ(registrable_domain("a.example.co.uk"), "example.co.uk");
  EXPECT_EQ(registrable_domain("www.site.test"), "site.test");
  EXPECT_EQ(registrable_domain("a.github.io"), "a.github.io");
  EXPECT_EQ(registrable_domain("127.0.0.1"), "127.0.0.1");
}

TEST(SameHost, RowsOfTheSameSiteTest) {
  EXPECT_TRUE(same_host(u("http://127.0.0.1/a"), u("http://127.0.0.1:8080/b")));
  EXPECT_FALSE(same_host(u("http://10.0.0.1/"), u("http://10.0.0.2/")));
  EXPECT_TRUE(same_host(u("http://intranet/"), u("http://INTRANET/")));
  EXPECT_FALSE(same_host(u("http://intranet/"), u("http://intranet2/")));
  EXPECT_TRUE(same_host(u("http://h.test:80/"), u("http://h.test:8080/")));
  EXPECT_TRUE(same_host(u("https://shop.example.org/"), u("https://files.example.org/")));
  EXPECT_TRUE(same_host(u("https://a.example.co.uk/"), u("https://b.example.co.uk/")));
  EXPECT_FALSE(same_host(u("https://example.co.uk/"), u("https://other.co.uk/")));
  EXPECT_FALSE(same_host(u("https://a.github.io/"), u("https://b.github.io/")));
  EXPECT_FALSE(same_host(u("https://a.test/"), u("data:text/plain,x")));
  EXPECT_FALSE(same_host(u("http://[::1]/"), u("http://[::2]/")));
}

TEST(UrlNames, ExtensionsAndFoundFileNames) {
  EXPECT_EQ(url_extension(u("https://a.test/report.PDF?x=1.zip")), "pdf");
  EXPECT_EQ(url_extension(u("https://a.test/dir.d/file")), "");
  EXPECT_EQ(url_extension(u("https://a.test/file.")), "");
  EXPECT_EQ(url_extension(u("https://a.test/a%2Ezip")), "zip");
  EXPECT_EQ(url_extension(u("mailto:x@y.zip")), "");
  EXPECT_TRUE(is_page_extension("shtml"));
  EXPECT_FALSE(is_page_extension("json"));
  EXPECT_EQ(found_file_name(u("https://a.test/pub/a%20b.zip")), "a b.zip");
  EXPECT_EQ(found_file_name(u("https://a.test/%FF.bin")), "\xEF\xBF\xBD.bin");
  EXPECT_EQ(found_file_name(u("https://a.test/")), "a.test");
  EXPECT_EQ(found_file_name(u("data:text/plain,x")), "download");
}

TEST(Robots, RulesForEveryCrawler) {
  const RobotsRules rules = RobotsRules::parse(
      "User-agent: OtherBot\nDisallow: /\n\n"
      "User-agent: FooBot\nUser-agent: *\nDisallow: /private/\nAllow: /private/open\r\nDisallow: /*.cgi$\n"
      "Disallow:\n# comment\nSitemap: /s.xml\n");
  EXPECT_TRUE(rules.allows("/index.html"));
  EXPECT_FALSE(rules.allows("/private/a.html"));
  EXPECT_TRUE(rules.allows("/private/open/a.html"));
  EXPECT_FALSE(rules.allows("/x/run.cgi"));
  EXPECT_TRUE(rules.allows("/x/run.cgi?a=1"));
  EXPECT_TRUE(rules.allows("/robots.txt"));
  EXPECT_TRUE(RobotsRules::parse("User-agent: *\nDisallow:\n").allows("/a"));
  EXPECT_FALSE(RobotsRules::parse("user-agent: *\ndisallow: /\n").allows("/a"));
  EXPECT_TRUE(RobotsRules::parse("User-agent: *\nDisallow: /a\nAllow: /a\n").allows("/a")) << "allow wins a tie";
  EXPECT_TRUE(RobotsRules{}.allows("/anything"));
}

}  // namespace
}  // namespace nuvex::core::grabber
