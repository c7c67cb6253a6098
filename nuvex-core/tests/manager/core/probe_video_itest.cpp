#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "support/core_fixture.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fake_tools/fake_ytdlp.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/release_host/published_tools.hpp"

// Core::probe_video over a yt-dlp stand-in: one probe of a page at a time, the cache answering
// repeats, and the tools prepared when the probe lacks them (against the release host stand-in).
namespace nuvex::core::manager::core::probes {
namespace {

namespace fs = std::filesystem;
namespace rh = nuvex::testing::release_host;
using nuvex::testing::fake_tools::ScenarioRun;
using nuvex::testing::fixtures::eventually;
using testing::CoreHome;
using Probed = std::expected<json::Value, std::string>;

const fs::path kDumps = fs::path(VANDU_SOURCE_DIR) / "nuvex-video" / "tests" / "tool_json" / "dumps";
constexpr const char* kPage = "http://127.0.0.1:9/hls/master.m3u8";
constexpr const char* kOtherPage = "http://127.0.0.1:9/json_ld.html";

// A gated run has started, and counts as a start, but gives its output only after a gate release;
// an ungated one answers by itself.
ScenarioRun answer(bool gated = false) {
  return {.out = nuvex::testing::fake_tools::dump_on_one_line(kDumps / "hls_two_variants.json"), .gated = gated};
}

// A Core whose yt-dlp is the stand-in, managed (in the tools folder) unless put on PATH, with
// its tool installs from a release host of the test's.
struct ProbeCore {
  // Declaration order matters: `published` is built from `host` and `home`, so both must come
  // before it. Destruction runs backwards, so this struct lets go of the Core before the release
  // host and the home folder go.
  CoreHome home = CoreHome::make();
  std::unique_ptr<rh::ReleaseHost> host = rh::ReleaseHost::start().value();
  rh::PublishedTools published{*host, home.dir.path() / "made"};
  std::shared_ptr<Core> core;
  fs::path program;

  fs::path tools() const { return home.data / "tools"; }
  // Sets `program`, which the start counts and gate releases depend on, so it has to run before
  // either is used.
  void ytdlp(const std::vector<ScenarioRun>& runs, const fs::path& folder, const std::string& version = "2025.11.12") {
    program = nuvex::testing::fake_tools::install_ytdlp_scenario(folder, runs, version).value();
  }
  void managed_ytdlp(const std::vector<ScenarioRun>& runs) { ytdlp(runs, tools()); }
  // An ASSERT needs a function that returns void, and on failure it leaves only this helper; the
  // calling test is marked failed but runs on.
  void managed_deno() const {
    fs::create_directories(tools());
    ASSERT_TRUE(nuvex::testing::fake_tools::write_answering_tool(tools() / "deno", "deno"));
  }
  void start(const concurrency::Clock* clock = nullptr) {
    CoreOptions options = home.options();
    // Sends tool downloads to the local release host and its certificate file. A tool that the
    // test has not published there cannot be installed, which is how the failing installs below
    // come about.
    options.tool_sources =
        video::releases::with_release_host(video::releases::ToolSources{}, host->base(), host->ca_file()).value();
    if (clock != nullptr) options.steady_clock = clock;
    core = start_core(options).value();
    home.ends.watch(*core);
  }
  std::size_t starts() const { return nuvex::testing::fake_tools::scenario_starts(program).size(); }
  Probed probe(const std::string& url, video::records::RequestContext context = {}) {
    return core->probe_video(url, context);
  }
  probe_cache::ProbeLocks& locks() const { return detail::members(*core).probe_locks_; }
};

// Turns both outcomes into text, so two probes can be compared in one EXPECT_EQ and a failure
// cannot pass for a value.
std::string text_of(const Probed& probed) { return probed ? json::to_text(*probed) : "error: " + probed.error(); }

// Two probes of one page started together: the second waits for the page's lock while the
// first's tool is held at its gate.
struct SamePageCase {
  std::string name;
  std::vector<ScenarioRun> runs;
  std::string first;  // the first probe's error; empty: it succeeds
  std::size_t starts;
};

class TwoProbesOfOnePage : public ::testing::TestWithParam<SamePageCase> {};

TEST_P(TwoProbesOfOnePage, RunOneAfterTheOther) {
  const SamePageCase& c = GetParam();
  ProbeCore p;
  p.managed_ytdlp(c.runs);
  p.managed_deno();
  p.start();
  std::optional<Probed> first;
  std::optional<Probed> second;
  std::thread a([&] { first = p.probe(kPage); });
  // Waiting for the first start makes sure that thread a already holds the page's lock. Otherwise
  // b could get there first and `first` and `second` would swap roles.
  nuvex::testing::fake_tools::wait_for_starts(p.program, 1);
  std::thread b([&] { second = p.probe(kPage); });
  // Two users means one holder and one waiter. Only then does the start count below show that the
  // second probe is being held back.
  ASSERT_TRUE(eventually([&] { return p.locks().users(kPage) == 2; }));
  EXPECT_EQ(p.starts(), 1u) << "the second has not started the tool beside the first";
  // One release is enough for both rows, because only the first run is gated; the waiter's own run
  // in the failure row goes straight through.
  ASSERT_TRUE(nuvex::testing::fake_tools::release_scenario_gate(p.program));
  a.join();
  b.join();
  // The results are plain optionals written by the threads, so they may be read only after both
  // joins.
  ASSERT_TRUE(first && second);
  if (c.first.empty()) {
    ASSERT_TRUE(*first) << text_of(*first);
    EXPECT_EQ(text_of(*second), text_of(*first)) << "the waiter takes the value the first stored";
  } else {
    EXPECT_EQ(text_of(*first), "error: " + c.first);
    EXPECT_TRUE(*second) << text_of(*second);
  }
  EXPECT_EQ(p.starts(), c.starts);
  EXPECT_EQ(p.locks().size(), 0u) << "the page's entry goes with its last caller";
}

// In the failure row the tool's "ERROR: " prefix and line end are dropped and the exit code is put
// in front. The failure is not handed to the waiter, which takes the second scripted run, making 2
// starts instead of 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, TwoProbesOfOnePage,
    ::testing::Values(SamePageCase{"ASuccessServesTheWaiter", {answer(true)}, "", 1},
                      SamePageCase{"AfterAFailureTheWaiterRunsTheToolItself",
                                   {{.err = "ERROR: [generic] no video here\n", .exit_code = 1, .gated = true}, answer()},
                                   "yt-dlp failed (exit code 1): [generic] no video here", 2}),
    [](const auto& info) { return info.param.name; });

TEST(ProbeVideo, TwoPagesProbeSideBySide) {
  ProbeCore p;
  p.managed_ytdlp({answer(true), answer(true)});
  p.managed_deno();
  p.start();
  std::optional<Probed> first;
  std::optional<Probed> second;
  std::thread a([&] { first = p.probe(kPage); });
  std::thread b([&] { second = p.probe(kOtherPage); });
  // Both tools run at once, each held at its gate.
  EXPECT_EQ(nuvex::testing::fake_tools::wait_for_starts(p.program, 2).size(), 2u);
  // One release is made for each of the two gated runs, so both threads can finish and be joined.
  for (int i = 0; i < 2; ++i) {
    auto released = nuvex::testing::fake_tools::release_scenario_gate(p.program);
    EXPECT_TRUE(released) << (released ? "" : released.error());
  }
  a.join();
  b.join();
  EXPECT_TRUE(first && *first);
  EXPECT_TRUE(second && *second);
}

TEST(ProbeVideo, TheCacheAnswersAnyContextUntilTheValueIsTenMinutesOld) {
  concurrency::ManualClock& clock = testing::lasting_clock();
  ProbeCore p;
  // One run is scripted although the test ends with two starts; the later start gives the same
  // answer again.
  p.managed_ytdlp({answer()});
  p.managed_deno();
  p.start(&clock);
  const Probed first = p.probe(kPage);
  ASSERT_TRUE(first) << first.error();
  video::records::RequestContext other;
  other.cookies = "session=1";
  other.referer = "https://elsewhere.example/";
  // Cookies and referer play no part in finding the cached value: the count of 1 below shows that
  // the tool was not run for them.
  EXPECT_EQ(text_of(p.probe(kPage, other)), text_of(first));
  EXPECT_EQ(p.starts(), 1u);
  // Ten minutes are 600 s, so 700 s is past the limit. The text is the same either way, and only
  // the start count tells a new probe from a cached answer.
  clock.advance(std::chrono::seconds(700));
  EXPECT_EQ(text_of(p.probe(kPage)), text_of(first));
  EXPECT_EQ(p.starts(), 2u) << "a value 700 s old is probed again";
}

// The toolsProgress events of a listener, by tool name.
std::vector<std::string> progress_tools(concurrency::BroadcastReceiver<CoreEvent>& listener) {
  std::vector<std::string> tools;
  for (const CoreEvent& event : testing::drain(listener)) {
    if (const auto* p = std::get_if<event::ToolsProgress>(&event)) tools.push_back(p->tool);
  }
  return tools;
}

TEST(ProbeVideoTools, AManagedYtdlpWithoutDenoPreparesAndInstallsDenoWithItsEvents) {
  ProbeCore p;
  p.managed_ytdlp({answer()});
  p.published.deno();
  p.start();
  auto listener = p.core->subscribe();
  const Probed probed = p.probe(kPage);
  EXPECT_TRUE(probed) << probed.error();
  EXPECT_TRUE(fs::exists(p.tools() / "deno"));
  const auto tools = progress_tools(listener);
  // Looks for deno anywhere among the names, since one install may report its progress several
  // times.
  EXPECT_NE(std::find(tools.begin(), tools.end(), "deno"), tools.end()) << ::testing::PrintToString(tools);
  EXPECT_EQ(p.starts(), 1u);
}

TEST(ProbeVideoTools, FfmpegMissingWithYtdlpAndDenoThereInstallsNothing) {
  ProbeCore p;
  p.managed_ytdlp({answer()});
  p.managed_deno();
  p.start();
  auto listener = p.core->subscribe();
  const Probed probed = p.probe(kPage);
  EXPECT_TRUE(probed) << probed.error();
  EXPECT_TRUE(p.host->requests().empty());
  EXPECT_TRUE(progress_tools(listener).empty());
}

TEST(ProbeVideoTools, AnOldSystemYtdlpWhoseUpdateFailsIsUsed) {
  log::CapturedLog log;
  ProbeCore p;
  // Placed on PATH with a 2023 version instead of in the tools folder. Nothing is published on the
  // release host, so the attempted update fails and the probe falls back to this program.
  p.ytdlp({answer()}, p.home.path_folder(), "2023.03.04");
  p.managed_deno();
  p.start();
  const Probed probed = p.probe(kPage);
  EXPECT_TRUE(probed) << probed.error();
  EXPECT_TRUE(log.contains("; using the yt-dlp that is there"));
  EXPECT_FALSE(p.host->requests().empty()) << "the install was tried";
  EXPECT_EQ(p.starts(), 1u);
}

TEST(ProbeVideoTools, YtdlpMissingWithAFailingInstallFailsAndCachesNothing) {
  ProbeCore p;
  p.managed_deno();
  p.start();
  const Probed probed = p.probe(kPage);
  ASSERT_FALSE(probed);
  EXPECT_TRUE(probed.error().starts_with("yt-dlp: ")) << probed.error();
  // The failed probe leaves no entry behind, so a later probe of the page is not answered with
  // this failure.
  EXPECT_EQ(p.core->probe_cache().cached(kPage), std::nullopt);
}

}  // namespace
}  // namespace nuvex::core::manager::core::probes
