#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/jobs/accelerated_download.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/transfer/source_kinds.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "support/probe_fixture.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"
#include "testing/stream_fixtures/stream_fixtures.hpp"
#include "testing/video_fixtures/ffprobe_entries.hpp"
#include "testing/video_fixtures/video_fixtures.hpp"

// The accelerated download from the plan to the output file: the streams fetched by the engine
// from the scripted server, put together by Debian's ffmpeg.
namespace nuvex::core::manager::jobs {
namespace {

namespace fs = std::filesystem;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;
using video::plan::AcceleratedPlan;
using video::plan::PlannedStream;
using video::plan::StreamRole;

using nuvex::testing::video_fixtures::ffprobe_joined;

class StreamHost final : public VideoJobHost {
 public:
  settings::Settings settings() const override { return test::direct_settings(); }
  std::shared_ptr<const video::service::VideoTools> video_tools() const override { return tools; }
  std::expected<void, std::string> prepare_video_tools(std::stop_token) override { return {}; }
  bool apply_video_info(std::string_view, std::string_view, bool, const video::records::VideoInfo&) override { return true; }
  std::optional<store::DownloadItem> item(std::string_view) const override { return std::nullopt; }
  std::shared_ptr<engine::core::Engine> engine() const override { return engine_; }
  std::shared_ptr<engine::core::JobHandle> start_stream_job(engine::records::DownloadRequest request,
                                                            std::optional<engine::records::ResumeState> saved,
                                                            const std::optional<std::string>&) override {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    resumed.push_back(saved.has_value());
    return engine::core::start_download(engine_, engine::transfer::segmented_source_kinds(), std::move(request),
                                        std::move(saved), {});
  }
  std::function<void(bool)> relay_recorder(std::string) override { return {}; }

  std::shared_ptr<video::service::VideoTools> tools;
  std::shared_ptr<engine::core::Engine> engine_ = test::direct_engine();
  std::mutex mutex;
  std::vector<engine::records::DownloadRequest> requests;
  std::vector<bool> resumed;
};

class AcceleratedDownload : public ScriptedServerTest {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    auto root = nuvex::testing::video_fixtures::video_fixtures();
    ASSERT_TRUE(root.has_value()) << root.error();
    for (const char* name : {"dash/video.mp4", "dash/audio.m4a", "webm/video.webm", "webm/audio.webm", "en.vtt"}) {
      server().serve(std::string("/") + name, Content::of(nuvex::testing::fixtures::read_text_file(*root / name).value()));
    }
    video::tools::VideoConfig config;
    config.ffmpeg_path = "/usr/bin/ffmpeg";
    host.tools = video::service::VideoTools::create(dir.path() / "tools", config, {});
    item.id = "0123456789abcdef";
    item.save_dir = dir.path() / "save";
    item.connections = 4;
  }

  void add(StreamRole role, const std::string& path, const std::string& file_name, const std::string& ext) {
    PlannedStream stream;
    stream.role = role;
    stream.url = server().url(path);
    stream.file_name = file_name;
    stream.ext = ext;
    stream.optional = role == StreamRole::subtitle;
    plan.streams.push_back(stream);
    plan.files.push_back(video::plan::PlannedFile{.name = file_name, .role = role, .ext = ext});
  }

  void mp4_pair() {
    add(StreamRole::video, "/dash/video.mp4", "clip.f1.mp4", "mp4");
    add(StreamRole::audio, "/dash/audio.m4a", "clip.f2.m4a", "m4a");
    plan.duration = 6;
    plan.output = item.save_dir / "clip.mp4";
  }

  void section(double start, double length) {
    plan.section = video::postprocess::SectionCut{.length = length, .start = start};
    plan.duration = length;
  }

  fs::path work_dir() const { return item.save_dir / placement::video_work_dir_name(item.id); }

  std::expected<FinishedVideo, AcceleratedFailure> run() { return run_accelerated_download(host, item, control, plan); }

  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("accelerated").value();
  StreamHost host;
  store::DownloadItem item;
  VideoJobControl control;
  AcceleratedPlan plan;
};

double duration_of(const fs::path& file) {
  const std::string text = ffprobe_joined(file, "format=duration");
  return text.empty() ? -1 : std::stod(text);
}

TEST_F(AcceleratedDownload, TwoStreamsMakeOneFileAndTheWorkFolderGoes) {
  mp4_pair();
  const auto done = run();
  ASSERT_TRUE(done.has_value()) << done.error().text;
  EXPECT_EQ(done->path, plan.output);
  EXPECT_EQ(done->size, fs::file_size(plan.output));
  EXPECT_EQ(ffprobe_joined(plan.output, "stream=codec_type"), "video,audio");
  EXPECT_NEAR(duration_of(plan.output), 6.0, 0.1);
  EXPECT_FALSE(fs::exists(work_dir()));
  for (const auto& request : host.requests) {
    EXPECT_FALSE(request.window.has_value());
    EXPECT_EQ(request.connections, 4);
  }
  EXPECT_TRUE(control.engine_jobs().empty());
}

TEST_F(AcceleratedDownload, ASectionFetchesOnlyItsPieces) {
  for (const bool webm : {false, true}) {
    SCOPED_TRACE(webm ? "webm" : "mp4");
    plan = {};
    host.requests.clear();
    if (webm) {
      add(StreamRole::video, "/webm/video.webm", "clip.f3.webm", "webm");
      add(StreamRole::audio, "/webm/audio.webm", "clip.f4.webm", "webm");
      plan.container = video::records::Container::webm;
      plan.output = item.save_dir / "clip.webm";
    } else {
      mp4_pair();
    }
    section(2, 2);
    const auto done = run();
    ASSERT_TRUE(done.has_value()) << done.error().text;
    EXPECT_NEAR(duration_of(plan.output), 2.0, 0.1);
    ASSERT_EQ(host.requests.size(), 2U);
    for (const auto& request : host.requests) {
      ASSERT_TRUE(request.window.has_value());
      EXPECT_TRUE(request.destination.file_name->ends_with(".piece"));
      // Beyond the index reads from the start, only the piece's range was asked for.
      const std::string path = request.url.substr(request.url.find('/', 8));
      for (const auto& read : server().requests_for(path)) {
        ASSERT_TRUE(read.range.has_value());
        if (read.range->first == 0U) continue;
        EXPECT_GE(*read.range->first, request.window->first);
        EXPECT_LT(read.range->last.value_or(UINT64_MAX), request.window->second);
      }
    }
    EXPECT_FALSE(fs::exists(work_dir()));
  }
}

// The body bytes nginx's access log gives for `target`'s ranged requests that do not start at 0
// (the index reads do), summed.
std::uint64_t piece_bytes_sent(const fs::path& log, const std::string& target) {
  std::ifstream in(log);
  const std::regex line(R"re("GET (\S+) HTTP/[0-9.]+" [0-9]+ ([0-9]+) .* range="bytes=([0-9]+)-[0-9]*"$)re");
  std::uint64_t sent = 0;
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_search(text, m, line) && m[1] == target && m[3] != "0") sent += std::stoull(m[2].str());
  }
  return sent;
}

TEST_F(AcceleratedDownload, ASectionOverNginxIsSentOnlyItsPiece) {
  // 8 s of noise at about 2 MB a second in 1 s fragments: the section 2-4 s is a piece of about
  // 4 MB, long enough for the table to split it between the item's eight connections.
  const fs::path root = dir.path() / "site";
  ASSERT_TRUE(nuvex::testing::stream_fixtures::run_ffmpeg(
                  root, {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=8,noise=alls=80:allf=t+u", "-c:v",
                         "libx264", "-preset", "ultrafast", "-g", "25", "-qp", "22", "-pix_fmt", "yuv420p", "-movflags",
                         "frag_keyframe+empty_moov+default_base_moof+global_sidx", "dense.mp4"})
                  .has_value());
  NUVEX_LAUNCH_OR_SKIP(nginx, nuvex::testing::launchers::Nginx::start({.root = root}));
  PlannedStream stream;
  stream.role = StreamRole::video;
  stream.url = nginx.url("/dense.mp4");
  stream.file_name = "dense.f1.mp4";
  stream.ext = "mp4";
  plan.streams = {stream};
  plan.files = {video::plan::PlannedFile{.name = stream.file_name, .role = StreamRole::video, .ext = "mp4"}};
  plan.output = item.save_dir / "dense.mp4";
  section(2, 2);
  item.connections = 8;
  // A limit no loopback run reaches turns the engine's helping off (a second connection fetching
  // a slow segment's rest on purpose), so whatever is sent beyond the piece was cut off by a split.
  item.speed_limit = std::uint64_t{1} << 40;

  const auto done = run();
  ASSERT_TRUE(done.has_value()) << done.error().text;
  EXPECT_NEAR(duration_of(plan.output), 2.0, 0.1);
  ASSERT_EQ(host.requests.size(), 1U);
  ASSERT_TRUE(host.requests[0].window.has_value());
  const auto [first, end] = *host.requests[0].window;
  ASSERT_GT(end - first, 2U * 1048576) << "the piece is too short to be split";
  // No request is longer than a connection's share of the piece (at most the table's smallest
  // split, 1 MiB), so no split falls inside a request under way: nginx sends the piece once, with
  // no slack. Its log line comes when a request ends; the wait is for the piece's bytes to show.
  const fs::path log = nginx.folder() / "access.log";
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return piece_bytes_sent(log, "/dense.mp4") >= end - first; },
                                                   std::chrono::seconds(10)));
  EXPECT_EQ(piece_bytes_sent(log, "/dense.mp4"), end - first);
}

TEST_F(AcceleratedDownload, AMissingSubtitleIsSkipped) {
  mp4_pair();
  add(StreamRole::subtitle, "/missing.vtt", "clip.en.vtt", "vtt");
  server().script("/missing.vtt", {}, Reply::with_status(404));
  log::CapturedLog log;
  const auto done = run();
  ASSERT_TRUE(done.has_value()) << done.error().text;
  EXPECT_TRUE(log.contains("optional stream skipped: "));
  EXPECT_EQ(host.requests.back().connections, 1);
}

TEST_F(AcceleratedDownload, AFailedVideoStreamStopsTheAudioAndKeepsTheWorkFolder) {
  mp4_pair();
  server().script("/dash/video.mp4", {}, Reply::with_status(404));
  const auto done = run();
  ASSERT_FALSE(done.has_value());
  EXPECT_FALSE(done.error().no_space);
  EXPECT_NE(done.error().text, std::string(kStoppedText));
  EXPECT_TRUE(fs::exists(work_dir()));
  // The failed run leaves its jobs listed: their states are the item's resume value.
  EXPECT_EQ(control.engine_jobs().size(), 2U);
}

TEST_F(AcceleratedDownload, APauseEndsStoppedAndTheNextStartResumesEachStream) {
  mp4_pair();
  // Every reply stops after its first 4 KiB: both streams are under way when the pause comes.
  server().script("/dash/video.mp4", {}, Reply().stall_after(4096));
  server().script("/dash/audio.m4a", {}, Reply().stall_after(4096));
  std::thread pauser([this] {
    EXPECT_TRUE(server().wait_for_stalls(2));
    // The server has sent its bytes; each stream has a state to resume from once its part file
    // is made (a stream paused before that has nothing to resume and starts over).
    EXPECT_TRUE(nuvex::testing::fixtures::eventually(
        [this] {
          const auto jobs = control.engine_jobs();
          return jobs.size() == 2 && std::ranges::all_of(jobs, [](const auto& job) {
                   const auto state = job->resume_state();
                   return state && state->has_value();
                 });
        },
        std::chrono::seconds(60)));
    control.stop(VideoStopMode::Pause);
  });
  const auto paused = run();
  pauser.join();
  ASSERT_FALSE(paused.has_value());
  EXPECT_EQ(paused.error().text, kStoppedText);
  const auto resume = stream_states_value(control);
  ASSERT_TRUE(resume.has_value());
  const json::Value* streams = resume->find("streams");
  ASSERT_NE(streams, nullptr);
  EXPECT_NE(streams->find("clip.f1.mp4"), nullptr);
  EXPECT_NE(streams->find("clip.f2.m4a"), nullptr);

  // Started again with the saved states: every stream resumes from its own.
  item.resume = *resume;
  VideoJobControl again;
  host.requests.clear();
  host.resumed.clear();
  server().script("/dash/video.mp4", {}, Reply());
  server().script("/dash/audio.m4a", {}, Reply());
  const auto done = run_accelerated_download(host, item, again, plan);
  ASSERT_TRUE(done.has_value()) << done.error().text;
  EXPECT_EQ(host.resumed, (std::vector<bool>{true, true}));
  EXPECT_NEAR(duration_of(plan.output), 6.0, 0.1);
}

TEST_F(AcceleratedDownload, AStopDuringThePostProcessingEndsIt) {
  // An ffmpeg that tells it has started the merge and then waits to be ended; ffprobe is Debian's.
  const fs::path tools = dir.path() / "stand-in";
  fs::create_directories(tools);
  const fs::path started = dir.path() / "merging";
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(
                  tools / "ffmpeg", "#!/bin/sh\ncase \"$*\" in *-version*) /usr/bin/ffmpeg -version; exit 0;; esac\n"
                                    ": > '" + started.string() + "'\nexec tail -f /dev/null\n")
                  .has_value());
  fs::permissions(tools / "ffmpeg", fs::perms::owner_all);
  fs::create_symlink("/usr/bin/ffprobe", tools / "ffprobe");
  video::tools::VideoConfig config;
  config.ffmpeg_path = tools / "ffmpeg";
  host.tools = video::service::VideoTools::create(dir.path() / "tools2", config, {});
  mp4_pair();
  std::thread stopper([&] {
    EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return fs::exists(started); }, std::chrono::seconds(60)));
    control.stop(VideoStopMode::Stop);
  });
  const auto done = run();
  stopper.join();
  ASSERT_FALSE(done.has_value());
  EXPECT_FALSE(done.error().no_space);
  EXPECT_TRUE(fs::exists(started)) << done.error().text;
  EXPECT_FALSE(fs::exists(plan.output));
}

TEST_F(AcceleratedDownload, SavedStreamsThatAreNoObjectStartOver) {
  mp4_pair();
  item.resume = json::Value(json::Object{{"streams", json::Value("nonsense")}});
  const auto done = run();
  ASSERT_TRUE(done.has_value()) << done.error().text;
  EXPECT_EQ(host.resumed, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
