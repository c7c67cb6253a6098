#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/manager/jobs/video_job.hpp"
#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/transfer/source_kinds.hpp"
#include "support/probe_fixture.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/video_fixtures/video_fixtures.hpp"
#include "nuvex-core/manager/jobs/video_stage_labels.hpp"
#include "nuvex-core/manager/jobs/ytdlp_download_task.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "testing/fake_tools/fake_ytdlp.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The video job over a yt-dlp stand-in that plays a scenario of runs (its probe first, then its
// download), with the manager played by the test.
namespace nuvex::core::manager::jobs::video_runs {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fake_tools::ScenarioRun;
using nuvex::testing::fake_tools::ScenarioStart;

// The dumps belong to the nuvex-video tests and are read from the source tree, so moving them
// there breaks these jobs too.
const fs::path kDumps = fs::path(VANDU_SOURCE_DIR) / "nuvex-video" / "tests" / "tool_json" / "dumps";
const fs::path kFixtures = fs::path(VANDU_SOURCE_DIR) / "nuvex-core" / "tests" / "manager" / "jobs" / "fixtures";

// The dump is flattened to one line and becomes the run's standard output; the error text and exit
// code keep their defaults.
ScenarioRun probe_answer(const fs::path& dump) { return {.out = nuvex::testing::fake_tools::dump_on_one_line(dump)}; }
// A non-zero code together with an "ERROR: " line in err plays a run that failed.
ScenarioRun prints(std::string out, int code = 0, std::string err = "") {
  return {.out = std::move(out), .err = std::move(err), .exit_code = code};
}

// The manager as the job sees it: the settings, the tools, a preparation that answers as told,
// and the item's store.
class TestHost final : public VideoJobHost {
 public:
  settings::Settings settings() const override { return settings_; }
  std::shared_ptr<const video::service::VideoTools> video_tools() const override { return tools_; }
  std::expected<void, std::string> prepare_video_tools(std::stop_token) override {
    // Counted before the answer is given, so a preparation that fails is counted as well.
    ++preparations;
    return prepared;
  }
  bool apply_video_info(std::string_view, std::string_view name, bool, const video::records::VideoInfo&) override {
    {
      // The lock covers the list and is released before on_rename is called. The mutex is not
      // recursive, so a callback that led back into this host would otherwise deadlock.
      std::lock_guard lock(mutex_);
      names.emplace_back(name);
    }
    if (on_rename) on_rename();
    return true;
  }
  // The job gets no stored item from this host, so what it knows of the item is what run() hands
  // it.
  std::optional<store::DownloadItem> item(std::string_view) const override { return std::nullopt; }
  std::shared_ptr<engine::core::Engine> engine() const override { return engine_; }
  std::shared_ptr<engine::core::JobHandle> start_stream_job(engine::records::DownloadRequest request,
                                                            std::optional<engine::records::ResumeState> saved,
                                                            const std::optional<std::string>&) override {
    {
      std::lock_guard lock(mutex_);
      // The request is copied here because the call below moves it into the engine. Swapping the
      // two would record an emptied request.
      stream_requests.push_back(request);
    }
    // The streams are really downloaded by the engine; the host adds no more than the record of
    // what was asked.
    return engine::core::start_download(engine_, engine::transfer::segmented_source_kinds(), std::move(request),
                                        std::move(saved), {});
  }
  std::function<void(bool)> relay_recorder(std::string) override { return {}; }
  FreeSpaceQuery free_space() const override { return free_space_; }

  // Left as it is unless a test replaces it before run(), as the test for too little space does.
  FreeSpaceQuery free_space_;
  settings::Settings settings_;
  std::shared_ptr<engine::core::Engine> engine_ = test::direct_engine();
  // Written under mutex_, but read by the tests without it, which is fine once run() has returned.
  std::vector<engine::records::DownloadRequest> stream_requests;
  std::shared_ptr<video::service::VideoTools> tools_;
  // A default-constructed expected holds a value, so the preparation succeeds until a test assigns
  // an error.
  std::expected<void, std::string> prepared;
  int preparations = 0;
  std::vector<std::string> names;
  // Runs while the job renames its item (after the probe, before the download).
  std::function<void()> on_rename;

 private:
  std::mutex mutex_;
};

// One job's world: the stand-in as the custom yt-dlp, a save folder and the item.
struct VideoWorld {
  explicit VideoWorld(std::vector<ScenarioRun> runs) {
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "run");
    fs::create_directories(save_dir());
    // This folder stays empty, so a lookup through the fake environment's PATH cannot pick up a
    // yt-dlp or ffmpeg installed on the machine.
    env->set("PATH", (dir.path() / "bin").native());
    env->set("XDG_RUNTIME_DIR", (dir.path() / "run").native());
    program = nuvex::testing::fake_tools::install_ytdlp_scenario(dir.path() / "fake", runs).value();
    video::tools::VideoConfig config;
    config.ytdlp_path = program;
    host.tools_ = video::service::VideoTools::create(dir.path() / "tools", std::move(config), {.environment = env});
    item.id = "0123456789abcdef";
    item.kind = engine::records::DownloadKind::video;
    item.url = kPage;
    item.file_name = "clip.mp4";
    item.save_dir = save_dir();
  }
  fs::path save_dir() const { return dir.path() / "save"; }
  // Worked out from item.id at each call, so a test that changes the id has to do so before it
  // first asks for the folder.
  fs::path work_dir() const { return save_dir() / placement::video_work_dir_name(item.id); }
  std::vector<ScenarioStart> starts() const { return nuvex::testing::fake_tools::scenario_starts(program); }
  // Text that is not JSON throws here, so a row can hold odd values but not broken syntax.
  void request(std::string_view text) { item.request = json::parse(text).value(); }
  // Runs the job on the calling thread. The job works on this world's own host, item and control,
  // so the world must outlive the call.
  JobEnd run() { return run_video_job(host, item, control); }

  static constexpr const char* kPage = "http://127.0.0.1:9/watch.html";
  // Declared before the members that use the folder. Members are destroyed in reverse order, so
  // the tools and the host are gone before the directory is.
  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("video-job").value();
  std::shared_ptr<platform::FakeEnvironment> env = std::make_shared<platform::FakeEnvironment>();
  fs::path program;
  TestHost host;
  store::DownloadItem item;
  VideoJobControl control;
};

// Serves both as the message of a failed assertion and as the text the stop cases compare with, so
// changing "paused" or "stopped" changes what those rows expect. An end that is none of the three
// tested kinds reads as "stopped".
std::string describe(const JobEnd& end) {
  if (const auto* f = std::get_if<job_end::Failed>(&end)) return "failed: " + f->error;
  if (const auto* c = std::get_if<job_end::Completed>(&end)) return "completed: " + c->path.string();
  if (std::holds_alternative<job_end::Paused>(end)) return "paused";
  return "stopped";
}

struct FailureCase {
  std::string name;
  std::vector<ScenarioRun> runs;
  std::string request;
  // An empty pair of braces in a row means a preparation that succeeds.
  std::expected<void, std::string> prepared;
  std::string error;  // the whole text, or its beginning when `prefix`
  bool prefix = false;
  // One start is the probe alone, which is where most of these failures happen; 0 means the job
  // failed before it ran the tool.
  std::size_t starts = 1;
};

class VideoJobFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(VideoJobFailures, EndWithTheTextTheItemShows) {
  const FailureCase& c = GetParam();
  VideoWorld world(c.runs);
  world.request(c.request);
  // Has to be set before run(), because the job asks for the preparation at its beginning.
  world.host.prepared = c.prepared;
  const JobEnd end = world.run();
  const auto* failed = std::get_if<job_end::Failed>(&end);
  // Must be an ASSERT: the lines below dereference the pointer, which is null when the job ended
  // in another way.
  ASSERT_NE(failed, nullptr) << describe(end);
  if (c.prefix) {
    EXPECT_TRUE(failed->error.starts_with(c.error)) << failed->error;
  } else {
    EXPECT_EQ(failed->error, c.error);
  }
  // A failed video job brings no resume state, since there is no engine download whose state could
  // be saved.
  EXPECT_EQ(failed->resume, std::nullopt);
  EXPECT_EQ(failed->resumable, std::nullopt) << "the item's resumable flag is left as it was";
  EXPECT_EQ(world.starts().size(), c.starts);
}

// In the first row the host's error comes out behind "installing yt-dlp: ", and the scripted run
// stays unplayed. The missing page is compared by its beginning, which leaves the tool's own
// wording open. The part from 5.5 to 6 is refused with half a second left, while the test below
// downloads 5.0 to 6 of the same dump, so the two together hold the limit in place.
INSTANTIATE_TEST_SUITE_P(
    Rows, VideoJobFailures,
    ::testing::Values(
        FailureCase{"APreparationThatFailed", {prints("")}, "{}", std::unexpected("yt-dlp: HTTP status 404 for x"),
                    "installing yt-dlp: yt-dlp: HTTP status 404 for x", false, 0},
        FailureCase{"AMissingPage",
                    {prints("", 1, "ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found\n")}, "{}", {},
                    "yt-dlp failed (exit code 1): ", true},
        FailureCase{"APlaylist", {probe_answer(kDumps / "two_videos_playlist.json")}, "{}", {},
                    std::string(kPlaylistRefused)},
        FailureCase{"APartStartingLessThanASecondBeforeTheEnd", {probe_answer(kDumps / "json_ld_dash.json")},
                    R"({"section":{"start":5.5,"end":6}})", {}, std::string(kSectionAfterEnd)},
        FailureCase{"OnlyProtectedFormats", {probe_answer(kFixtures / "drm_only_formats.json")}, "{}", {},
                    std::string(kNoFormat)}),
    [](const auto& info) { return info.param.name; });

TEST(VideoJob, APartStartingASecondBeforeTheEndIsDownloaded) {
  nuvex::testing::fixtures::TempDir out = nuvex::testing::fixtures::TempDir::create("video-out").value();
  const fs::path file = out.path() / "Test pattern in parts (5s–6s).mp4";
  // The stream is a temporary that closes at the end of the statement, so the five bytes are on
  // disk before the job asks for the file's size.
  std::ofstream(file) << "12345";
  // The first run answers the probe, the second is the download. Its NUVEXFILE line is how the job
  // learns the path of the finished file.
  std::vector<ScenarioRun> runs = {probe_answer(kDumps / "json_ld_dash.json"),
                                   prints("[download]  50.0% of 10.00KiB at 1.00KiB/s ETA 00:05\n"
                                          "[download] 100.0% of 10.00KiB at 2.00KiB/s ETA 00:00\n"
                                          "NUVEXFILE " + file.string() + "\n")};
  VideoWorld ready(runs);
  ready.host.settings_.video.accelerate = false;  // the tool's own section download
  ready.request(R"({"section":{"start":5.0,"end":6}})");
  const JobEnd end = ready.run();
  const auto* completed = std::get_if<job_end::Completed>(&end);
  ASSERT_NE(completed, nullptr) << describe(end);
  EXPECT_EQ(completed->path, file);
  // The size is that of the file on disk, 5 bytes, and not the 10.00KiB the progress lines speak
  // of.
  EXPECT_EQ(completed->size, 5u);
  const auto starts = ready.starts();
  ASSERT_EQ(starts.size(), 2u);
  // The start 5.0 is written without its fraction, and the star marks a time range for yt-dlp.
  EXPECT_EQ(starts[1].after("--download-sections"), "*5-6");
  // The tool's lines give the size: the share is left to it.
  const VideoProgress progress = ready.control.progress();
  // 10.00KiB is 10 * 1024 = 10240 bytes, and the last line stands at 100.0%, so the downloaded
  // count below reaches the same number.
  EXPECT_EQ(progress.total, 10240u);
  EXPECT_EQ(progress.fraction, std::nullopt);
  EXPECT_EQ(progress.downloaded, 10240u);
}

TEST(VideoJob, StagesComeInOrderAndTheToolDownloadsForced) {
  // Has to exist before the job runs, or the stage lines logged on the way would be missed.
  log::CapturedLog log;
  // No such file exists, so the job still completes with the path the tool printed but has nothing
  // to measure.
  const fs::path out = fs::path("/nowhere") / "x.mp4";
  VideoWorld world({probe_answer(kDumps / "hls_two_variants.json"), prints("NUVEXFILE " + out.string() + "\n")});
  world.host.settings_.video.accelerate = false;  // the video tool, forced
  const JobEnd end = world.run();
  const auto* completed = std::get_if<job_end::Completed>(&end);
  ASSERT_NE(completed, nullptr) << describe(end);
  EXPECT_EQ(completed->size, 0u) << "a file that cannot be read counts 0";
  const std::string prefix = "video job " + world.item.id + ": ";
  EXPECT_TRUE(log.contains(prefix + "Preparing yt-dlp"));
  EXPECT_TRUE(log.contains(prefix + "Resolving formats"));
  EXPECT_TRUE(log.contains(prefix + "yt-dlp: forced"));
  // One preparation serves both runs of the tool.
  EXPECT_EQ(world.host.preparations, 1);
}

// What the probe run was given, for a request.
struct RequestCase {
  std::string name;
  std::string request;
  std::string probed;  // the address the probe ran on
  // Whether the referer is expected among the probe's arguments.
  bool referer;
};

class VideoJobRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(VideoJobRequests, ProbeTheRightAddressWithTheContextThatReads) {
  const RequestCase& c = GetParam();
  // The probe fails on purpose: the arguments are recorded when the tool starts, and the job then
  // ends without needing a download.
  VideoWorld world({prints("", 1, "ERROR: nothing here\n")});
  world.request(c.request);
  (void)world.run();
  const auto starts = world.starts();
  ASSERT_EQ(starts.size(), 1u);
  // The address is the last argument, after all the options.
  EXPECT_EQ(starts[0].args.back(), c.probed);
  EXPECT_EQ(starts[0].has("Referer:https://r.example/"), c.referer);
  EXPECT_FALSE(starts[0].had_cookie_file);
}

// A member of the wrong type is passed over and does not fail the job: a number as pageUrl leaves
// the item's own address in use, and a context that is a text gives no referer. The rows with the
// right types show that the same members are read otherwise.
INSTANTIATE_TEST_SUITE_P(
    Rows, VideoJobRequests,
    ::testing::Values(RequestCase{"PageUrlAsANumber", R"({"pageUrl":7})", VideoWorld::kPage, false},
                      RequestCase{"PageUrlAsAText", R"({"pageUrl":"http://127.0.0.1:9/other.html"})",
                                  "http://127.0.0.1:9/other.html", false},
                      RequestCase{"ContextAsAText", R"({"context":"referer"})", VideoWorld::kPage, false},
                      RequestCase{"ContextAsAnObject", R"({"context":{"referer":"https://r.example/"}})",
                                  VideoWorld::kPage, true}),
    [](const auto& info) { return info.param.name; });

// A job whose download (or probe) hangs until the stop reaches it, stopped in the given ways.
struct StopCase {
  std::string name;
  // Decides whether an answered probe comes before the hanging run, and so which of the job's two
  // runs the stop meets.
  bool during_probe;
  // Asked one after the other, in this order.
  std::vector<VideoStopMode> stops;
  std::string end;
  bool work_dir_kept;
  std::string id = "0123456789abcdef";
};

class VideoJobStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(VideoJobStops, EndAsTheStopSaysAndACancelRemovesTheWorkFolder) {
  const StopCase& c = GetParam();
  std::vector<ScenarioRun> runs;
  if (!c.during_probe) runs.push_back(probe_answer(kDumps / "hls_two_variants.json"));
  // This run prints one progress line and then hangs, so the job cannot end by itself and its end
  // has to come from the stop.
  runs.push_back({.out = "[download]  10.0% of 1.00MiB at 1.00KiB/s ETA 15:00\n", .pause = true});
  VideoWorld world(runs);
  // Set before the next line, which derives the folder's name from the id.
  world.item.id = c.id;
  // The work folder is made beforehand, with a folder inside it, so that both outcomes can be
  // seen: a pause or a stop leaves it, a cancel must remove it with its contents.
  fs::create_directories(world.work_dir() / "streams");
  std::optional<JobEnd> end;
  std::thread job([&] { end = world.run(); });
  // Waits until the hanging run has started: one start when it is the probe, two when it is the
  // download. Without this the stop could arrive before the tool runs, and the row would test
  // another moment.
  nuvex::testing::fake_tools::wait_for_starts(world.program, runs.size());
  for (VideoStopMode mode : c.stops) world.control.stop(mode);
  // Joining makes the job thread's write to `end` visible here; before it, reading `end` would be
  // a data race.
  job.join();
  ASSERT_TRUE(end);
  EXPECT_EQ(describe(*end), c.end);
  if (const auto* paused = std::get_if<job_end::Paused>(&*end)) {
    EXPECT_EQ(paused->resume, std::nullopt);
  }
  EXPECT_EQ(fs::exists(world.work_dir()), c.work_dir_kept);
}

// The pause followed by a cancel expects the cancel's outcome, "stopped" with the folder gone, so
// a later cancel overrides the pause. The last row cancels an item whose id is shorter than the
// part of an id the folder name normally takes.
INSTANTIATE_TEST_SUITE_P(
    Rows, VideoJobStops,
    ::testing::Values(StopCase{"PauseWhileProbing", true, {VideoStopMode::Pause}, "paused", true},
                      StopCase{"PauseWhileDownloading", false, {VideoStopMode::Pause}, "paused", true},
                      StopCase{"Stop", false, {VideoStopMode::Stop}, "stopped", true},
                      StopCase{"Cancel", false, {VideoStopMode::Cancel}, "stopped", false},
                      StopCase{"PauseThenCancel", false, {VideoStopMode::Pause, VideoStopMode::Cancel}, "stopped", false},
                      StopCase{"CancelOfAShortId", false, {VideoStopMode::Cancel}, "stopped", false, "abc"}),
    [](const auto& info) { return info.param.name; });

TEST(VideoJob, APauseAskedBetweenTheProbeAndTheDownloadEndsPausedNotFailed) {
  // The download is scripted to succeed, so a job that ignored the pause would show as completed.
  VideoWorld world({probe_answer(kDumps / "hls_two_variants.json"), prints("NUVEXFILE /out/master.mp4\n")});
  world.item.file_name = "Video.mp4";  // a placeholder name: the job renames the item
  // The hook is called from inside run(), at the point between the two runs, so no second thread
  // or waiting is needed.
  world.host.on_rename = [&] { world.control.stop(VideoStopMode::Pause); };
  // The download's run finds the token cancelled and fails; the pause decides the end.
  const JobEnd end = world.run();
  EXPECT_EQ(describe(end), "paused");
  // The rename had already been made when the pause was asked, and it happened once.
  EXPECT_EQ(world.host.names, (std::vector<std::string>{"master.mp4"}));
}

TEST(VideoJob, AShortIdNamesTheWorkFolderByTheWholeId) {
  EXPECT_EQ(placement::video_work_dir_name("abc"), ".vandu-abc");
  // Only the first 12 characters of a longer id go into the name: the 16 of this one are cut after
  // "ab".
  EXPECT_EQ(placement::video_work_dir_name("0123456789abcdef"), ".vandu-0123456789ab");
}

TEST(VideoJob, AStopBeforeTheProbeStartsNoTool) {
  VideoWorld world({prints("")});
  // Asked before run(), so the control has to remember the stop until the job looks at it.
  world.control.stop(VideoStopMode::Pause);
  const JobEnd end = world.run();
  EXPECT_EQ(describe(end), "paused");
  EXPECT_TRUE(world.starts().empty());
}

// The page's streams on the scripted server: the accelerated way and its one fall back.
class VideoJobAccelerated : public nuvex::testing::http_server::ScriptedServerTest {
 protected:
  void SetUp() override {
    // The base comes first, because everything below needs its server.
    ScriptedServerTest::SetUp();
    auto root = nuvex::testing::video_fixtures::video_fixtures();
    ASSERT_TRUE(root.has_value()) << root.error();
    for (const char* name : {"dash/video.mp4", "dash/audio.m4a"}) {
      // Served under the same paths that the dump's addresses use, so changing the origin is
      // enough to lead the job here.
      server().serve(std::string("/") + name,
                     nuvex::testing::http_server::Content::of(nuvex::testing::fixtures::read_text_file(*root / name).value()));
    }
    // The dump was made for a fixed origin, while the server's is known only once it is up. Each
    // occurrence is replaced in the text and the result is written to a folder of this test,
    // leaving the shared dump as it is.
    std::string dump = nuvex::testing::fixtures::read_text_file(kDumps / "dash_on_demand.json").value();
    for (std::size_t at = dump.find(kDumpOrigin); at != std::string::npos; at = dump.find(kDumpOrigin, at)) {
      dump.replace(at, kDumpOrigin.size(), server().origin());
    }
    ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(dumps.path() / "page.json", dump).has_value());
  }

  // A world whose probe finds the page's streams on this server, and whose tool then prints `out`.
  std::unique_ptr<VideoWorld> world(const fs::path& out) {
    // Built on the heap because the host contains a mutex, so a VideoWorld cannot be moved.
    auto made = std::make_unique<VideoWorld>(
        std::vector<ScenarioRun>{probe_answer(dumps.path() / "page.json"), prints("NUVEXFILE " + out.string() + "\n")});
    // The tools made by the constructor know of yt-dlp alone. Merging needs a real ffmpeg, which
    // the fake PATH does not offer, so the tools are made again with both paths given outright.
    video::tools::VideoConfig config;
    config.ytdlp_path = made->program;
    config.ffmpeg_path = "/usr/bin/ffmpeg";
    made->host.tools_ =
        video::service::VideoTools::create(made->dir.path() / "tools", std::move(config), {.environment = made->env});
    made->host.settings_.video.accelerate = true;
    return made;
  }

  static constexpr std::string_view kDumpOrigin = "http://127.0.0.1:8000";
  nuvex::testing::fixtures::TempDir dumps = nuvex::testing::fixtures::TempDir::create("video-dumps").value();
};

TEST_F(VideoJobAccelerated, TheStreamsAreFetchedAndMergedWithoutTheTool) {
  // The tool would report this path if it ran, and the check that the finished file exists would
  // then fail.
  auto w = world("/nowhere/never.mp4");
  const JobEnd end = w->run();
  const auto* completed = std::get_if<job_end::Completed>(&end);
  ASSERT_NE(completed, nullptr) << describe(end);
  EXPECT_TRUE(fs::exists(completed->path));
  EXPECT_GT(completed->size, 0u);
  EXPECT_EQ(w->starts().size(), 1u) << "only the probe ran the tool";
  EXPECT_FALSE(fs::exists(w->work_dir()));
  // One request for the video stream and one for the audio.
  EXPECT_EQ(w->host.stream_requests.size(), 2u);
}

TEST_F(VideoJobAccelerated, AVideoStreamCutOffFallsBackToTheToolOnce) {
  // The video's connection is reset after 2000 bytes while the audio is still served whole, so one
  // broken stream is enough for the fall back.
  server().script("/dash/video.mp4", {}, nuvex::testing::http_server::Reply().reset_after(2000));
  log::CapturedLog log;
  auto w = world("/nowhere/x.mp4");
  const JobEnd end = w->run();
  const auto* completed = std::get_if<job_end::Completed>(&end);
  ASSERT_NE(completed, nullptr) << describe(end);
  EXPECT_EQ(completed->path, fs::path("/nowhere/x.mp4"));
  // Checked in two halves, so the reason between the brackets can be worded freely.
  EXPECT_TRUE(log.contains("accelerated video download failed ("));
  EXPECT_TRUE(log.contains("); falling back to yt-dlp"));
  const auto starts = w->starts();
  ASSERT_EQ(starts.size(), 2u) << "the probe and one download";
  // The failed streams' jobs must no longer be held by the control once the job has ended.
  EXPECT_TRUE(w->control.engine_jobs().empty());
  EXPECT_TRUE(log.contains("video job " + w->item.id + ": " + std::string(kYtdlpStagePrefix) + "forced"));
}

TEST_F(VideoJobAccelerated, TooLittleSpaceFailsWithoutTheTool) {
  auto w = world("/nowhere/x.mp4");
  // 1000 bytes is less than the merge's headroom alone, whatever the streams' sizes are.
  w->host.free_space_ = [](const fs::path&) { return std::optional<std::uint64_t>(1000); };
  const JobEnd end = w->run();
  const auto* failed = std::get_if<job_end::Failed>(&end);
  ASSERT_NE(failed, nullptr) << describe(end);
  EXPECT_TRUE(failed->error.starts_with("Not enough free disk space to put the video together: it needs about "))
      << failed->error;
  // Unlike a broken stream, a full disk does not lead to the tool, so the probe stays the one
  // start.
  EXPECT_EQ(w->starts().size(), 1u) << "no fall back";
  // The downloaded streams wait in the work folder.
  ASSERT_TRUE(fs::is_directory(w->work_dir()));
  EXPECT_FALSE(fs::is_empty(w->work_dir()));
}

// The video tool's task: its cookie retry and the result it hands back.
struct TaskCase {
  std::string name;
  std::vector<ScenarioRun> runs;
  std::string url;
  std::optional<std::string> cookies;
  std::string result;  // "file <path>" or the error's text
  std::size_t starts;
};

class YtdlpTask : public ::testing::TestWithParam<TaskCase> {};

TEST_P(YtdlpTask, RunsOnceMoreOnlyWhenThePageRefusedItsCookies) {
  const TaskCase& c = GetParam();
  VideoWorld world(c.runs);
  video::command_line::YtDlpRun run;
  run.url = c.url;
  run.cookies = c.cookies;
  run.reason = "forced";
  const auto result = run_ytdlp_plan(run, world.control, world.host.tools_);
  // Path and error are folded into one text, so a single comparison also catches a success where
  // an error was due.
  EXPECT_EQ(result ? "file " + result->path.string() : result.error(), c.result);
  EXPECT_EQ(world.starts().size(), c.starts);
}

const char* const kYoutube = "https://www.youtube.com/watch?v=abc";
const char* const kRefusal = "ERROR: [youtube] abc: The page needs to be reloaded.\n";

// The refusal text with cookies gives a second run, and its outcome is the one handed back, good
// or bad: the last row ends with "still gone" after two starts, not with the refusal and not after
// a third. The row without cookies fails with another text and stays at one start. In the results
// the tool's "ERROR: " is dropped and the exit code put in front.
INSTANTIATE_TEST_SUITE_P(
    Rows, YtdlpTask,
    ::testing::Values(
        TaskCase{"Success", {prints("NUVEXFILE /out/a.mp4\n")}, kYoutube, "a=1", "file /out/a.mp4", 1},
        TaskCase{"RefusedCookiesThenSuccess", {prints("", 1, kRefusal), prints("NUVEXFILE /out/b.mp4\n")}, kYoutube,
                 "a=1", "file /out/b.mp4", 2},
        TaskCase{"AFailureWithoutPageCookies", {prints("", 1, "ERROR: [youtube] abc: gone\n")}, kYoutube,
                 std::nullopt, "yt-dlp failed (exit code 1): [youtube] abc: gone", 1},
        TaskCase{"TheSecondFailureIsTheResult",
                 {prints("", 1, kRefusal), prints("", 1, "ERROR: [youtube] abc: still gone\n")}, kYoutube, "a=1",
                 "yt-dlp failed (exit code 1): [youtube] abc: still gone", 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nuvex::core::manager::jobs::video_runs
