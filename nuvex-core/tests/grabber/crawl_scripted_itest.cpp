#include <gtest/gtest.h>

#include "nuvex-core/grabber/crawl.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::core::grabber {
namespace {

using namespace crawl_event;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;

std::vector<GrabberEvent> crawl_of(const std::string& start) {
  GrabberConfig config;
  config.start_url = start;
  auto [tx, rx] = concurrency::make_channel<GrabberEvent>();
  crawl(std::move(config), std::make_shared<std::atomic<bool>>(false), std::move(tx), CrawlSettings{false, {}});
  std::vector<GrabberEvent> out;
  while (auto event = rx.try_recv()) out.push_back(std::move(*event));
  return out;
}

TEST(CrawlScripted, AnEmptyContentTypeIsAPage) {
  auto server = ScriptedServer::start().value();
  server->script("/empty", {Reply::text(R"(<a href="e.zip">e</a>)", "")});
  const auto events = crawl_of(server->url("/empty"));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(std::get<FileFound>(events[0]).file.url, server->url("/e.zip"));
  EXPECT_EQ(std::get<PageVisited>(events[1]).url, server->url("/empty"));
}

TEST(CrawlScripted, ARedirectLoopEndsAsAPageError) {
  auto server = ScriptedServer::start().value();
  server->redirect_chain({"/loop", "/again"}, "/loop");
  const auto events = crawl_of(server->url("/loop"));
  ASSERT_EQ(events.size(), 2u);
  const auto& error = std::get<PageError>(events[0]);
  EXPECT_EQ(error.url, server->url("/loop"));
  EXPECT_NE(error.error.find("redirect"), std::string::npos) << error.error;
  EXPECT_EQ(std::get<Finished>(events[1]), (Finished{1, 0, false}));
  EXPECT_LE(server->request_count(), 12u);
}

}  // namespace
}  // namespace nuvex::core::grabber
