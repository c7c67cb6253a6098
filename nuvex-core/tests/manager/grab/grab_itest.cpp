#include <gtest/gtest.h>

#include <algorithm>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/grabber/grabber_config.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/grab/grab_results.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/core_fixture.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/grabber_site.hpp"
#include "testing/launchers/gtest_skip.hpp"

namespace nuvex::core::manager::grab {
namespace {

using core::Core;
using core::CoreEvent;
using core::testing::CoreHome;
using grabber::GrabberConfig;
using grabber::GrabberEvent;
using namespace grabber::crawl_event;
using nuvex::testing::launchers::GrabberSite;

struct GrabCore {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core;
  concurrency::BroadcastReceiver<CoreEvent> listener;

  explicit GrabCore(std::vector<std::string> hosts)
      : core([&] {
          auto options = home.options();
          options.grabber_hosts = std::move(hosts);
          auto started = core::start_core(options);
          if (!started) throw std::runtime_error(started.error());
          return *started;
        }()),
        listener(core->subscribe()) {}

  // The grabber events of one project until its second `finished` (at most 60 s).
  std::vector<GrabberEvent> run_events(const std::string& id) {
    std::vector<GrabberEvent> out;
    int finished = 0;
    const auto& clock = concurrency::steady_clock();
    const auto deadline = clock.now() + std::chrono::seconds(60);
    while (finished < 2) {
      auto event = listener.recv_until(clock, deadline);
      if (!event) {
        ADD_FAILURE() << "no second finished event";
        return out;
      }
      const auto* grabber = std::get_if<core::event::Grabber>(&*event);
      if (grabber == nullptr || grabber->project_id != id) continue;
      finished += std::holds_alternative<Finished>(grabber->event);
      out.push_back(grabber->event);
    }
    return out;
  }

  std::optional<store::GrabberProject> stored(const std::string& id) {
    auto projects = core->store().load_grabber_projects();
    if (!projects) return std::nullopt;
    for (auto& p : *projects) {
      if (p.id == id) return p;
    }
    return std::nullopt;
  }

  std::size_t running() {
    auto& m = core::detail::members(*core);
    std::lock_guard lock(m.state_mutex_);
    return m.state_.running_grabbers.size();
  }
};

GrabResults results_of(const store::GrabberProject& project) {
  auto read = json::read_value<GrabResults>(project.results);
  EXPECT_TRUE(read.has_value());
  return read ? *read : GrabResults{};
}

TEST(StartGrabber, NameRowsAndTheFirstRow) {
  GrabCore g({});
  struct Case {
    std::string name, start, want;
  };
  for (const Case& c : {Case{"   ", " http://Www.Example.test:9/f.zip ", "www.example.test"},
                        Case{"  keep  ", "http://h.test/", "  keep  "}, Case{"", "not a url", "Grabber project"},
                        Case{" ", "data:text/plain,x", "Grabber project"}}) {
    GrabberConfig config;
    config.start_url = c.start;
    config.max_pages = 0;
    auto project = g.core->start_grabber(std::nullopt, c.name, config);
    ASSERT_TRUE(project) << project.error();
    EXPECT_EQ(project->name, c.want) << c.start;
    EXPECT_EQ(project->id.size(), 32u);
    EXPECT_EQ(json::to_text(project->results), R"({"files":[],"pages":0,"running":true})");
    EXPECT_EQ(g.stored(project->id)->name, c.want);
    g.run_events(project->id);
  }
}

TEST(GrabTask, ZipOnlyRunSavesPagesZeroAndSendsTwoFinished) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabCore g(site.hosts());
  GrabberConfig config;
  config.start_url = site.www("/file.zip");
  config.fetch_sizes = false;
  auto project = g.core->start_grabber(std::string("p1"), "zip", config);
  ASSERT_TRUE(project);
  const auto events = g.run_events("p1");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<FileFound>(events[0]));
  EXPECT_EQ(std::get<Finished>(events[1]), (Finished{1, 1, false}));
  EXPECT_EQ(std::get<Finished>(events[2]), (Finished{0, 1, false}));
  const GrabResults saved = results_of(*g.stored("p1"));
  EXPECT_EQ(saved.pages, 0u);
  EXPECT_FALSE(saved.running);
  ASSERT_EQ(saved.files.size(), 1u);
  EXPECT_EQ(saved.files[0].size, std::nullopt) << "no size lookups";
  EXPECT_EQ(saved.files[0].mime, "application/zip");
  EXPECT_EQ(g.running(), 0u);
}

TEST(GrabTask, SizeLookupsReadAnyStatusKeepTheTypeAndSendCookiesOnlyOnTheSite) {
  auto server = nuvex::testing::http_server::ScriptedServer::start().value();
  server->script("/index.html", {nuvex::testing::http_server::Reply::html_page(
                                    R"(<a href="missing.zip">m</a><a href="typed.bin">t</a>)")});
  server->script("/missing.zip", {nuvex::testing::http_server::Reply::with_status(404, std::string(512, 'x'))});
  server->script("/typed.bin", {nuvex::testing::http_server::Reply::text("abc", "Application/X-Thing")});
  GrabCore g({});
  GrabberConfig config;
  config.start_url = server->url("/index.html");
  config.cookies = "sid=1";
  auto project = g.core->start_grabber(std::string("sizes"), "", config);
  ASSERT_TRUE(project);
  g.run_events("sizes");
  const GrabResults saved = results_of(*g.stored("sizes"));
  ASSERT_EQ(saved.files.size(), 2u);
  for (const auto& f : saved.files) {
    if (f.file_name == "missing.zip") {
      EXPECT_EQ(f.size, 512u);
    } else {
      EXPECT_EQ(f.mime, "Application/X-Thing");
      EXPECT_EQ(f.size, 3u);
    }
  }
  for (const auto& request : server->requests()) {
    if (request.method != "HEAD") continue;
    EXPECT_EQ(nuvex::testing::http_server::find_header(request.headers, "cookie"), "sid=1") << request.path;
    EXPECT_EQ(nuvex::testing::http_server::find_header(request.headers, "referer"), server->url("/index.html"));
  }

  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabCore h(site.hosts());
  GrabberConfig on_site;
  on_site.start_url = site.www("/index.html");
  on_site.depth = 0;
  on_site.cookies = "sid=1";
  ASSERT_TRUE(h.core->start_grabber(std::string("site"), "", on_site));
  h.run_events("site");
  int heads = 0;
  for (const auto& line : site.header_lines()) {
    if (line.find("request=\"HEAD ") == std::string::npos) continue;
    ++heads;
    const bool other = line.starts_with("host=\"other.test");
    EXPECT_EQ(line.find("cookie=\"sid=1\"") != std::string::npos, !other) << line;
  }
  EXPECT_GE(heads, 3);
}

TEST(GrabTask, StopGivesCancelledInBothFinishedEvents) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabCore g(site.hosts());
  GrabberConfig config;
  config.start_url = site.www("/many/index.html");
  config.concurrency = 1;
  ASSERT_TRUE(g.core->start_grabber(std::string("stop"), "", config));
  // Stopping twice, and stopping an id that does not run, change nothing else.
  g.core->stop_grabber("stop");
  g.core->stop_grabber("stop");
  g.core->stop_grabber("nothing");
  const auto events = g.run_events("stop");
  ASSERT_GE(events.size(), 2u);
  EXPECT_TRUE(std::get<Finished>(events[events.size() - 2]).cancelled);
  EXPECT_TRUE(std::get<Finished>(events.back()).cancelled) << "the page must not take a stopped run as finished";
}

TEST(GrabTask, AnEarlierRunNeitherOverwritesALaterOneNorBringsADeletedOneBack) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabCore g(site.hosts());
  GrabberConfig slow;
  slow.start_url = site.www("/many/index.html");
  slow.concurrency = 1;
  GrabberConfig zip;
  zip.start_url = site.www("/file.zip");
  zip.fetch_sizes = false;

  ASSERT_TRUE(g.core->start_grabber(std::string("again"), "", slow));
  ASSERT_TRUE(g.core->start_grabber(std::string("again"), "", zip));
  g.run_events("again");
  g.run_events("again");
  const GrabResults saved = results_of(*g.stored("again"));
  EXPECT_EQ(saved.files.size(), 1u) << "the later run's results stay";
  EXPECT_EQ(g.running(), 0u);

  ASSERT_TRUE(g.core->start_grabber(std::string("gone"), "", slow));
  ASSERT_TRUE(g.core->delete_grabber_project("gone"));
  EXPECT_EQ(g.running(), 0u);
  g.run_events("gone");
  EXPECT_FALSE(g.stored("gone").has_value()) << "a deleted project stays deleted";
  EXPECT_TRUE(g.core->delete_grabber_project("unknown"));
}

TEST(DownloadGrabbed, PicksStoredFilesOnceAndFollowsTheFolderChoice) {
  NUVEX_LAUNCH_OR_SKIP(site, GrabberSite::start());
  GrabCore g(site.hosts());
  GrabberConfig config;
  config.start_url = site.www("/index.html");
  config.depth = 0;
  config.fetch_sizes = false;
  ASSERT_TRUE(g.core->start_grabber(std::string("dl"), "", config));
  g.run_events("dl");
  const capture::StartMode later{capture::start_mode::Later{}};
  EXPECT_EQ(g.core->download_grabbed("nope", {}, std::nullopt, false, later).error(), "unknown grabber project");
  EXPECT_EQ(g.core->download_grabbed("dl", {}, std::nullopt, false, later)->size(), 0u);
  EXPECT_EQ(g.core->download_grabbed("dl", {"http://unknown.test/x.zip"}, std::nullopt, false, later)->size(), 0u);

  const std::string a = site.www("/a.zip");
  auto added = g.core->download_grabbed("dl", {a, a}, std::nullopt, true, later);
  ASSERT_TRUE(added) << added.error();
  ASSERT_EQ(added->size(), 1u);
  EXPECT_EQ((*added)[0].url, a);
  EXPECT_EQ((*added)[0].grabber_project, "dl");
  EXPECT_EQ((*added)[0].save_dir, g.home.dir.path() / "downloads" / "Compressed")
      << "the category's folder, no sub-folders without a save folder";

  const auto folder = g.home.dir.path() / "grabbed";
  auto kept = g.core->download_grabbed("dl", {site.url("cdn.site.test", "/cdn.zip")}, folder, true, later);
  ASSERT_TRUE(kept) << kept.error();
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ((*kept)[0].save_dir, folder / "cdn.site.test");
}

}  // namespace
}  // namespace nuvex::core::manager::grab
