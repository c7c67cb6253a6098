/*
 * Crawls a local web site started by GrabberSite and checks the events that come out. run_crawl
 * lets a whole crawl finish on the calling thread, then empties its channel into a CrawlRun, whose
 * helpers pick events by type and keep their order. Finished has to be the last event, and tests
 * compare its counts with the events before it. Some tests also read the site's own request lines,
 * for what the events do not show. The stop test runs its crawl on a second thread, so that it can
 * raise the flag midway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/grabber/crawl.hpp"
#include "testing/launchers/grabber_site.hpp"
#include "testing/launchers/gtest_skip.hpp"

namespace nuvex::core::grabber {
namespace {

using testing::launchers::GrabberSite;
using namespace crawl_event;

struct CrawlRun {
  std::vector<GrabberEvent> events;

  // Copies the events of one type in the order they were sent; the result is empty when there were
  // none.
  template <typename E>
  std::vector<E> all() const {
    std::vector<E> out;
    for (const auto& e : events) {
      if (const auto* x = std::get_if<E>(&e)) out.push_back(*x);
    }
    return out;
  }
  // Also checks the order: std::get throws if the last event is of another type. There must be at
  // least one event, as back() is undefined on an empty vector.
  Finished finished() const { return std::get<Finished>(events.back()); }
  std::vector<std::string> file_urls() const {
    std::vector<std::string> out;
    for (const auto& f : all<FileFound>()) out.push_back(f.file.url);
    return out;
  }
  std::vector<std::string> visited() const {
    std::vector<std::string> out;
    for (const auto& p : all<PageVisited>()) out.push_back(p.url);
    return out;
  }
  bool has_file(const std::string& url) const {
    const auto urls = file_urls();
    return std::find(urls.begin(), urls.end(), url) != urls.end();
  }
  bool visited_page(const std::string& url) const {
    const auto pages = visited();
    return std::find(pages.begin(), pages.end(), url) != pages.end();
  }
};

CrawlRun run_crawl(const GrabberSite& site, GrabberConfig config, bool robots = true,
              StopFlag stop = std::make_shared<std::atomic<bool>>(false)) {
  auto [tx, rx] = concurrency::make_channel<GrabberEvent>();
  // Runs to its end before anything is received, so the channel has to take in all events without
  // a reader.
  crawl(std::move(config), std::move(stop), std::move(tx), CrawlSettings{robots, site.hosts()});
  // try_recv is enough to empty the channel, since the crawl has returned and sends nothing more.
  CrawlRun run;
  while (auto event = rx.try_recv()) run.events.push_back(std::move(*event));
  return run;
}

GrabberConfig site_config(const GrabberSite& site, const std::string& path) {
  GrabberConfig config;
  config.start_url = site.www(path);
  return config;
}

TEST(CrawlNginx, BudgetAndBatchSizes) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  struct Case {
    std::uint32_t concurrency, max_pages, pages;
  };
  // The budget is checked between batches, so a crawl can go past it. With 6 at a time and a
  // budget of 10, the start page and one batch make 7, still below 10, so another batch runs: 1 +
  // 6 + 6 = 13. Concurrency 0 works like 1, giving 1 + 1 = 2. Asking for 40 gives 17, the start
  // page and a batch of 16.
  for (const Case c : {Case{6, 10, 13}, Case{0, 2, 2}, Case{40, 2, 17}}) {
    GrabberConfig config = site_config(site, "/many/index.html");
    config.concurrency = c.concurrency;
    config.max_pages = c.max_pages;
    const CrawlRun run = run_crawl(site, config);
    EXPECT_EQ(run.finished(), (Finished{c.pages, 0, false})) << "concurrency " << c.concurrency;
    EXPECT_EQ(run.all<PageVisited>().size(), c.pages);
  }
}

TEST(CrawlNginx, MaxPagesZeroStillSignsIn) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabberConfig config = site_config(site, "/index.html");
  // Without a page budget the crawl reports nothing but Finished, so the sign-in can be seen just
  // in the site's request lines.
  config.max_pages = 0;
  config.login = Login{"ann", "pw", site.www("/login"), {{"user", "{username}"}}};
  const CrawlRun run = run_crawl(site, config);
  ASSERT_EQ(run.events.size(), 1u);
  EXPECT_EQ(run.finished(), (Finished{0, 0, false}));
  const auto lines = site.header_lines(1);
  // One line in all: the login was posted and no page was fetched.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("request=\"POST /login HTTP/1.1\""), std::string::npos) << lines[0];
}

TEST(CrawlNginx, DepthZeroFetchesOnlyTheStartButCollectsItsFiles) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabberConfig config = site_config(site, "/index.html");
  config.depth = 0;
  const CrawlRun run = run_crawl(site, config);
  EXPECT_EQ(run.visited(), std::vector<std::string>{site.www("/index.html")});
  // Reported from its link alone; the single page counted below is the start page.
  EXPECT_TRUE(run.has_file(site.www("/a.zip")));
  EXPECT_EQ(run.finished().pages, 1u);
}

TEST(CrawlNginx, ZipStartIsOneFileWithItsType) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  const CrawlRun run = run_crawl(site, site_config(site, "/file.zip"));
  // A start URL that is itself a file gives no PageVisited, yet the request counts as a page in
  // Finished.
  ASSERT_EQ(run.events.size(), 2u);
  EXPECT_EQ(std::get<FileFound>(run.events[0]).file,
            (FoundFile{site.www("/file.zip"), "file.zip", std::nullopt, "application/zip", site.www("/file.zip"), 0}));
  EXPECT_EQ(run.finished(), (Finished{1, 1, false}));
}

TEST(CrawlNginx, PagesByTheirContentType) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  for (const char* path : {"/types/none.html", "/types/x.xhtml", "/types/upper.html"}) {
    const CrawlRun run = run_crawl(site, site_config(site, path));
    EXPECT_EQ(run.visited(), std::vector<std::string>{site.www(path)}) << path;
    EXPECT_EQ(run.finished().files, 1u) << path;
  }
  // The charset decodes the page: é (0xE9 in ISO-8859-1) reaches the link as UTF-8.
  const CrawlRun upper = run_crawl(site, site_config(site, "/types/upper.html"));
  // Byte E9 becomes U+00E9, which is C3 A9 in UTF-8 and %C3%A9 in the URL. Without the page's
  // charset the link would come out differently.
  EXPECT_EQ(upper.file_urls(), std::vector<std::string>{site.www("/types/upper-%C3%A9.zip")});
}

TEST(CrawlNginx, ExtensionsExcludeAndDuplicates) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabberConfig with_pdf = site_config(site, "/index.html");
  // Matches /report.PDF, so case is ignored. The list replaces the default one: /a.zip, linked
  // from the same page, is not reported.
  with_pdf.extensions = {"pdf"};
  with_pdf.depth = 0;
  const CrawlRun pdf = run_crawl(site, with_pdf);
  EXPECT_EQ(pdf.file_urls(), std::vector<std::string>{site.www("/report.PDF")});

  GrabberConfig any = site_config(site, "/index.html");
  any.include_embedded = true;
  const CrawlRun run = run_crawl(site, any);
  EXPECT_TRUE(run.has_file(site.www("/data.json")));
  EXPECT_TRUE(run.has_file(site.www("/report.zip")));
  EXPECT_TRUE(run.visited_page(site.www("/gallery/index.php?id=2")));
  EXPECT_TRUE(run.has_file(site.www("/logout.png"))) << "embedded media are not excluded";
  EXPECT_FALSE(run.has_file(site.www("/logout.zip")));
  EXPECT_FALSE(run.visited_page(site.www("/logout.html")));
  EXPECT_FALSE(run.has_file(site.www("/readme")));
  const auto urls = run.file_urls();
  EXPECT_EQ(std::count(urls.begin(), urls.end(), site.www("/a.zip")), 1) << "linked twice, reported once";
  // The count above guarantees that the loop meets /a.zip once, so the referer is really compared.
  for (const auto& f : run.all<FileFound>()) {
    if (f.file.url == site.www("/a.zip")) {
      EXPECT_EQ(f.file.referer, site.www("/index.html"));
    }
  }

  GrabberConfig empty_entry = site_config(site, "/index.html");
  // An entry that is just a dot stands for no extension: it picks /readme and /away and leaves
  // /a.zip out.
  empty_entry.extensions = {"."};
  empty_entry.depth = 0;
  EXPECT_EQ(run_crawl(site, empty_entry).file_urls(), (std::vector<std::string>{site.www("/readme"), site.www("/away")}));
}

TEST(CrawlNginx, CookiesAndLoginStayOnTheSite) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabberConfig config = site_config(site, "/index.html");
  // Lets the crawl leave the site, so that the request lines can show which hosts got the cookie
  // and the login.
  config.scope = Scope::any;
  config.cookies = "sid=1";
  // Without a login URL there is no form to post; name and password travel as Basic authorisation
  // with the requests.
  config.login = Login{"ann", "pw", std::nullopt, {}};
  const CrawlRun run = run_crawl(site, config);
  EXPECT_TRUE(run.visited_page(site.url("cdn.site.test", "/cdn.html")));
  EXPECT_TRUE(run.visited_page(site.url("other.test", "/other.html")));
  EXPECT_TRUE(run.visited_page(site.www("/away"))) << "the redirect to other.test was followed";
  int www = 0, cdn = 0, other = 0;
  for (const auto& line : site.header_lines(run.finished().pages)) {
    // Each flag needs both headers to agree, so a request with the cookie but no login is neither
    // "carries" nor "clean" and fails on any of the hosts.
    const bool carries = line.find("cookie=\"sid=1\"") != std::string::npos && line.find("auth=\"Basic ") != std::string::npos;
    const bool clean = line.find("cookie=\"-\"") != std::string::npos && line.find("auth=\"-\"") != std::string::npos;
    if (line.starts_with("host=\"www.site.test")) {
      EXPECT_TRUE(carries) << line;
      ++www;
    } else if (line.starts_with("host=\"cdn.site.test")) {
      EXPECT_TRUE(carries) << line;
      ++cdn;
    } else if (line.starts_with("host=\"other.test")) {
      EXPECT_TRUE(clean) << line;
      ++other;
    }
  }
  // The loop would pass without checking anything if a host had no lines; the counters rule that
  // out.
  EXPECT_GT(www, 0);
  EXPECT_GT(cdn, 0);
  EXPECT_GE(other, 2) << "other.html and the redirect's landing page";
}

TEST(CrawlNginx, FormLoginCookieOpensMembersPages) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabberConfig config = site_config(site, "/members/index.html");
  const CrawlRun without = run_crawl(site, config);
  // Without signing in, the start page gives an error. The second run differs in the login alone,
  // so that is what makes members.zip reachable.
  EXPECT_EQ(without.all<PageError>().size(), 1u);
  config.login = Login{"ann", "pw", site.www("/login"), {{"user", "{username}"}, {"pass", "{password}"}}};
  const CrawlRun with = run_crawl(site, config);
  EXPECT_EQ(with.file_urls(), std::vector<std::string>{site.www("/members/members.zip")});
}

TEST(CrawlNginx, RobotsRulesOnAndOff) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabberConfig config = site_config(site, "/index.html");
  config.depth = 1;
  const CrawlRun on = run_crawl(site, config, true);
  EXPECT_FALSE(on.visited_page(site.www("/private/secret.html")));
  EXPECT_TRUE(on.visited_page(site.www("/sub/page1.html")));
  // Repeating the crawl without the rules shows that the secret page is linked within this depth,
  // so it was the rules that kept it out before.
  const CrawlRun off = run_crawl(site, config, false);
  EXPECT_TRUE(off.visited_page(site.www("/private/secret.html")));

  const CrawlRun blocked = run_crawl(site, site_config(site, "/private/index.html"), true);
  // A blocked start page is not fetched: it gives an error and is not counted, hence 0 pages.
  ASSERT_EQ(blocked.events.size(), 2u);
  EXPECT_EQ(std::get<PageError>(blocked.events[0]), (PageError{site.www("/private/index.html"), "blocked by robots.txt"}));
  EXPECT_EQ(blocked.finished(), (Finished{0, 0, false}));

  // other.test has no robots.txt: everything there is allowed.
  GrabberConfig other;
  other.start_url = site.url("other.test", "/other.html");
  EXPECT_EQ(run_crawl(site, other, true).finished().pages, 1u);
}

TEST(CrawlNginx, EarlyEndsAndPageErrors) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabberConfig invalid;
  invalid.start_url = " not a url ";
  const CrawlRun bad = run_crawl(site, invalid);
  ASSERT_EQ(bad.events.size(), 2u);
  // The error repeats the start URL exactly as configured, spaces included.
  EXPECT_EQ(std::get<PageError>(bad.events[0]), (PageError{" not a url ", "Invalid start URL"}));
  EXPECT_EQ(bad.finished(), (Finished{0, 0, false}));

  GrabberConfig login = site_config(site, "/many/p1.html");
  // Port 1 on loopback, where nothing is expected to listen, makes the login request fail at once.
  // The message is compared by its start, as the rest depends on the cause.
  login.login = Login{"ann", "pw", "http://127.0.0.1:1/login", {}};
  const CrawlRun failed = run_crawl(site, login);
  const auto errors = failed.all<PageError>();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].url, "http://127.0.0.1:1/login");
  EXPECT_TRUE(errors[0].error.starts_with("Login failed: ")) << errors[0].error;
  EXPECT_EQ(failed.finished().pages, 1u) << "the crawl goes on";

  const CrawlRun big = run_crawl(site, site_config(site, "/big.html"));
  EXPECT_EQ(big.all<PageError>(), (std::vector<PageError>{{site.www("/big.html"), "page too large"}}));
  // Counted as a page because it was requested, unlike the start page blocked by robots.txt.
  EXPECT_EQ(big.finished(), (Finished{1, 0, false}));

  const CrawlRun missing = run_crawl(site, site_config(site, "/nothing.html"));
  EXPECT_EQ(missing.all<PageError>(), (std::vector<PageError>{{site.www("/nothing.html"), "server responded with HTTP 404"}}));
}

TEST(CrawlNginx, StopDuringABatchStillHandlesItThenCancels) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  auto stop = std::make_shared<std::atomic<bool>>(false);
  GrabberConfig config = site_config(site, "/many/index.html");
  // One page per batch leaves many batches to come when the flag goes up.
  config.concurrency = 1;
  auto [tx, rx] = concurrency::make_channel<GrabberEvent>();
  // The sender moves into the thread, so it is gone once the crawl has ended and the receiving
  // loop below can finish. Moving it on from the capture needs the lambda to be mutable. The
  // thread is declared after the objects it refers to, so it is joined before they are destroyed.
  std::jthread crawler([&, tx = std::move(tx)]() mutable {
    crawl(config, stop, std::move(tx), CrawlSettings{true, site.hosts()});
  });
  // The first pageVisited comes from the first batch; the flag goes up while later ones run.
  auto first = rx.recv();
  ASSERT_TRUE(first);
  stop->store(true);
  // The loop below blocks for further events and ends when the sender is gone, so the last element
  // is the final event of the crawl.
  std::vector<GrabberEvent> rest{*first};
  while (auto event = rx.recv()) rest.push_back(std::move(*event));
  const auto& finished = std::get<Finished>(rest.back());
  EXPECT_TRUE(finished.cancelled);
  EXPECT_LT(finished.pages, 41u);
  // How many pages were done before the flag was seen varies from run to run, so the expected text
  // takes the number from the event itself.
  EXPECT_EQ(json::write_text(GrabberEvent(finished)).value(),
            "{\"type\":\"finished\",\"pages\":" + std::to_string(finished.pages) + ",\"files\":0,\"cancelled\":true}");
}

}  // namespace
}  // namespace nuvex::core::grabber
