#include <gtest/gtest.h>

#include "app/shell/navigation_policy.hpp"
#include "app/shell/page_address.hpp"

namespace nuvex::app::shell {
namespace {

TEST(PagePath, OnlyPlainPathsUnderTheOriginReachTheBundle) {
  struct Case {
    const char* address;
    std::optional<std::string> path;
  } cases[] = {
      {"vandu://app/index.html", "index.html"},
      {"vandu://app/", "index.html"},
      {"vandu://app/index.html#/details/3", "index.html"},
      {"vandu://app/assets/app.js?v=2", "assets/app.js"},
      {"vandu://app/a%20b.css", "a b.css"},
      {"vandu://app/../secret", std::nullopt},
      {"vandu://app/a/%2e%2e/b", std::nullopt},
      {"vandu://app/a//b", std::nullopt},
      {"vandu://app/a\\b", std::nullopt},
      {"vandu://app/a%00b", std::nullopt},
      {"vandu://app/a%4", std::nullopt},
      {"vandu://app/a%zz", std::nullopt},
      {"vandu://other/index.html", std::nullopt},
      {"https://app/index.html", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(page_path(c.address), c.path);
  }
}

TEST(PageMimeType, ScriptsAreTextJavascriptAndUnknownFilesAreBytes) {
  EXPECT_EQ(page_mime_type("assets/app.js"), "text/javascript");
  EXPECT_EQ(page_mime_type("index.HTML"), "text/html");
  EXPECT_EQ(page_mime_type("a/b.css"), "text/css");
  EXPECT_EQ(page_mime_type("fonts/x.woff2"), "font/woff2");
  EXPECT_EQ(page_mime_type("sounds/done.mp3"), "audio/mpeg");
  EXPECT_EQ(page_mime_type("README"), "application/octet-stream");
  EXPECT_EQ(page_mime_type("dir.js/file"), "application/octet-stream");
}

TEST(NavigationVerdict, FramesLoadOnlyThePagesAndWebLinksGoToTheBrowser) {
  using C = NavigationCause;
  using V = NavigationVerdict;
  struct Case {
    const char* address;
    C cause;
    V verdict;
  } cases[] = {
      {"vandu://app/index.html#/addurl", C::Other, V::Load},
      {"vandu://app/index.html", C::LinkClick, V::Load},
      {"vandu://app/index.html", C::NewWindow, V::Deny},
      {"http://127.0.0.1:8080/", C::LinkClick, V::HandToOpener},
      {"HTTPS://example.com/a", C::NewWindow, V::HandToOpener},
      {"https://example.com/a", C::Other, V::Deny},
      {"file:///etc/passwd", C::LinkClick, V::Deny},
      {"javascript:alert(1)", C::LinkClick, V::Deny},
      {"about:blank", C::Other, V::Deny},
      {"vandu://app.evil/x", C::Other, V::Deny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(navigation_verdict(c.address, c.cause), c.verdict);
  }
}

}  // namespace
}  // namespace nuvex::app::shell
