/*
 * Downloads whole HLS and DASH streams through StreamJobRig and examines the files that result.
 * The fixture gets sample streams made with ffmpeg and serves them with nginx; a test then builds
 * a rig, starts a request and waits in finish() for the outcome. The ffmpeg given to the rig
 * selects the path taken: the usual one joins the tracks into one MP4, a path that does not exist
 * leaves the tracks as they are, and a fake one shows whether it ran or fails on purpose.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nuvex-engine/media/job/stream_output.hpp"
#include "support/stream_job_rig.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"
#include "testing/stream_fixtures/stream_fixtures.hpp"
#include "testing/video_fixtures/ffprobe_entries.hpp"

// Real streams made by ffmpeg, served by nginx, downloaded end to end and checked with ffmpeg.
namespace nuvex::engine::media {
namespace {

namespace fs = std::filesystem;
using records::EngineError;
using test::StreamJobRig;
using testing::launchers::Nginx;
using testing::launchers::run_command;

// Failures are recorded but do not stop the test; the caller then gets an empty string, or what
// the command printed before a non-zero exit. Empty results therefore need a check of their own
// where two are compared.
std::string run_text(std::vector<std::string> argv) {
  auto result = run_command(std::move(argv), std::chrono::minutes(3));
  EXPECT_TRUE(result.has_value());
  if (!result) return {};
  EXPECT_EQ(result->exit_code, 0) << result->err;
  return result->out;
}

// The hash column of `ffmpeg -f framemd5` for one kind of stream ("v" or "a").
std::vector<std::string> frame_hashes(const fs::path& file, const std::string& kind) {
  // Stream copy hashes the packets as they are stored, so equal hashes show that the frames came
  // through without being re-encoded.
  const std::string text = run_text({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", file.string(),
                                     "-map", "0:" + kind, "-c", "copy", "-f", "framemd5", "-"});
  std::vector<std::string> hashes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The hash is what follows the last comma: "0, 0, 0, 512, 900, ab12" gives " ab12". The
    // leading space stays, which does not matter as both sides of a comparison keep it.
    hashes.push_back(line.substr(line.rfind(',') + 1));
  }
  return hashes;
}

using testing::video_fixtures::ffprobe_entries;

class StreamDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because the sample streams are made with ffmpeg. A skip here also keeps the test
    // body from running.
    if (!testing::stream_fixtures::ffmpeg_available()) GTEST_SKIP() << "ffmpeg is not installed";
    auto built = testing::stream_fixtures::stream_fixtures();
    ASSERT_TRUE(built.has_value()) << built.error();
    streams_ = *built;
    // The macro declares both nginx and nginx_launch. The server is moved into the fixture so that
    // it goes on running for the whole test.
    NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = streams_.root}));
    (void)nginx;
    nginx_ = std::move(nginx_launch.value());
  }
  testing::stream_fixtures::StreamFixtures streams_;
  std::unique_ptr<Nginx> nginx_;
};

TEST_F(StreamDownload, AnEncryptedMasterBecomesOneMp4WithTheFramesOfTheChosenVariantAndAudio) {
  auto rig = StreamJobRig::make();
  auto request = rig.request(nginx_->url("/hls/master.m3u8"));
  request.connections = 4;
  auto started = rig.start(request);
  auto outcome = started.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  // The name comes from the last part of the address, with the extension of the finished
  // container: master.m3u8 becomes master.mp4.
  EXPECT_EQ(outcome->final_path, rig.out() / "master.mp4");
  EXPECT_EQ(outcome->note, std::nullopt);
  EXPECT_EQ(started.announced_type(), "video/mp4");
  EXPECT_FALSE(fs::exists(rig.out() / "master.mp4.vandupart.d"));
  EXPECT_FALSE(fs::exists(rig.out() / "master.mp4.remux.mp4"));
  EXPECT_EQ(ffprobe_entries(outcome->final_path, "stream=codec_name"), "h264\naac\n");

  // ffmpeg's own copy of the best variant and the audio rendition, hashed alike.
  const fs::path reference = rig.dir / "reference.mp4";
  run_text({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", nginx_->url("/hls/stream_0/index.m3u8"),
            "-i", nginx_->url("/hls/stream_2/index.m3u8"), "-map", "0:v", "-map", "1:a", "-c", "copy", "-f", "mp4",
            reference.string()});
  EXPECT_EQ(frame_hashes(outcome->final_path, "v"), frame_hashes(reference, "v"));
  EXPECT_EQ(frame_hashes(outcome->final_path, "a"), frame_hashes(reference, "a"));
  // Two empty lists would be equal as well, so the comparisons above count only if there are
  // frames.
  EXPECT_FALSE(frame_hashes(reference, "v").empty());
}

TEST_F(StreamDownload, ADashTimelineWithVideoAndAudioBecomesOneMp4) {
  auto rig = StreamJobRig::make();
  auto outcome = rig.start(rig.request(nginx_->url("/dash_av/manifest.mpd"))).finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->final_path, rig.out() / "manifest.mp4");
  EXPECT_EQ(ffprobe_entries(outcome->final_path, "stream=codec_type"), "video\naudio\n");
  const double duration = std::stod(ffprobe_entries(outcome->final_path, "format=duration"));
  EXPECT_NEAR(duration, 6.0, 0.1);
}

TEST_F(StreamDownload, WithoutFfmpegADashStreamIsPlacedAsItsTracksBesideAnExistingName) {
  auto rig = StreamJobRig::make("/nonexistent/ffmpeg");
  fs::create_directories(rig.out());
  // Occupies the name the job would pick, so that both tracks have to move on to "manifest (1)";
  // video and audio share the number.
  std::ofstream(rig.out() / "manifest.mp4") << "an earlier download";
  auto started = rig.start(rig.request(nginx_->url("/dash_av/manifest.mpd")));
  auto outcome = started.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->final_path, rig.out() / "manifest (1).mp4");
  EXPECT_EQ(outcome->extra_files, (std::vector<fs::path>{rig.out() / "manifest (1).audio.m4a"}));
  EXPECT_EQ(outcome->note, std::string(kFfmpegNotFoundNote));
  EXPECT_EQ(started.announced_type(), "video/mp4");
  EXPECT_EQ(ffprobe_entries(outcome->final_path, "stream=codec_type"), "video\n");
  EXPECT_EQ(ffprobe_entries(outcome->extra_files[0], "stream=codec_type"), "audio\n");
}

TEST_F(StreamDownload, WithRemuxOffAnHlsStreamIsSavedAsTsAndFfmpegNeverRuns) {
  auto scratch = testing::fixtures::TempDir::create("fake-ffmpeg").value();
  // The fake leaves a .runs file beside itself when it is started, so the absence of that file
  // shows below that no remux was tried.
  const auto fake = test::fake_ffmpeg(scratch.path(), 0, 0);
  auto rig = StreamJobRig::make(fake);
  auto request = rig.request(nginx_->url("/hls/stream_1/index.m3u8"));
  request.remux = false;
  auto started = rig.start(request);
  auto outcome = started.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->final_path, rig.out() / "index.ts");
  EXPECT_EQ(outcome->note, std::string(kRemuxDisabledNote));
  EXPECT_EQ(started.announced_type(), "video/mp2t");
  EXPECT_FALSE(fs::exists(fake.string() + ".runs"));
  EXPECT_EQ(ffprobe_entries(outcome->final_path, "format=format_name"), "mpegts\n");
}

TEST_F(StreamDownload, AnFmp4StreamWithoutFfmpegKeepsItsOwnContainer) {
  auto rig = StreamJobRig::make("/nonexistent/ffmpeg");
  auto started = rig.start(rig.request(nginx_->url("/fmp4/index.m3u8")));
  auto outcome = started.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  // The fragments are MP4 already, so even without a remux the result is an .mp4 and not a .ts.
  EXPECT_EQ(outcome->final_path, rig.out() / "index.mp4");
  EXPECT_EQ(started.announced_type(), "video/mp4");
  EXPECT_EQ(ffprobe_entries(outcome->final_path, "stream=codec_name"), "h264\n");
}

TEST_F(StreamDownload, AFailingFfmpegGivesItsLastFiveLinesAndLeavesNoOutput) {
  auto scratch = testing::fixtures::TempDir::create("fake-ffmpeg").value();
  auto rig = StreamJobRig::make(test::fake_ffmpeg(scratch.path(), 8, 1));
  auto started = rig.start(rig.request(nginx_->url("/dash_av/manifest.mpd")));
  auto outcome = started.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::remux("exit exit code: 1: line 4 | line 5 | line 6 | line 7 | line 8"));
  EXPECT_FALSE(fs::exists(rig.out() / "manifest.mp4.remux.mp4"));
  EXPECT_FALSE(fs::exists(rig.out() / "manifest.mp4"));
  auto state = started.job->resume_state().value();
  ASSERT_TRUE(state && state->media);
  // A failed remux keeps what was downloaded: the completed segments equal the counts of both
  // tracks together.
  EXPECT_EQ(state->media->completed.size(), state->media->segment_counts[0] + state->media->segment_counts[1]);
}

}  // namespace
}  // namespace nuvex::engine::media
