/*
 * Runs the whole shrink with real tools: a case makes or copies an input, and the fixture's shrink
 * probes it, shrinks it, checks the file on disk and probes the result. The cases then check what
 * only a real encode can show, such as codec, duration and shape. events_ keeps argument lists and
 * reports in one sequence, which lets the video case assign a report to its pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "nuvex-video/media/probe/probe_file.hpp"
#include "nuvex-video/media/shrink/shrink_media.hpp"
#include "support/real_media.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"

// One real shrink per kind with Debian's ffmpeg, its size checked against the limit on disk.
namespace nuvex::video::media::shrink {
namespace {

namespace fs = std::filesystem;
using media::real_media::kFfmpeg;
using media::real_media::kFfprobe;
using Args = std::vector<std::string>;

class ShrinkRuns : public ::testing::Test {
 protected:
  void TearDown() override {
    // Outputs are written beside the input and pass logs in the private folder, so both are
    // searched.
    for (const fs::path& folder : {dir_.path(), private_folder()}) {
      if (!fs::exists(folder)) continue;
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".nuvextmp."), std::string::npos) << name;
        EXPECT_FALSE(name.starts_with("nuvex-pass-")) << name;
      }
    }
  }
  fs::path private_folder() const { return dir_.path() / "private"; }

  // Inspects `input`, shrinks it beside itself and checks the result on disk.
  MediaFile shrink(const fs::path& input, std::uint64_t limit, const char* out_name) {
    // ASSERT cannot be used in a function that returns a value, so failures are recorded with
    // EXPECT and an empty MediaFile comes back. Its missing duration or width then fails the
    // caller's own ASSERT.
    auto file = probe_file(kFfprobe, input);
    EXPECT_TRUE(file.has_value());
    if (!file) return {};
    ShrinkRun run{kFfmpeg, {}, [this](const Args& a) { events_.emplace_back(a); }};
    const auto result = shrink_media(run, private_folder(), *file, limit, dir_.path() / out_name,
                                     [this](const SpanReport& r) { events_.emplace_back(r); });
    // The message is built only when the check fails, so error() is not reached on a result that
    // holds a value.
    EXPECT_TRUE(result.has_value()) << result.error().message();
    if (!result) return {};
    EXPECT_EQ(result->path, dir_.path() / out_name);
    EXPECT_LE(fs::file_size(result->path), limit);
    EXPECT_EQ(fs::file_size(result->path), result->after);
    auto written = probe_file(kFfprobe, result->path);
    EXPECT_TRUE(written.has_value());
    return written.value_or(MediaFile{});
  }

  nuvex::testing::fixtures::TempDir dir_ = nuvex::testing::fixtures::TempDir::create("shrink-runs").value();
  std::vector<std::variant<Args, SpanReport>> events_;
};

// 200,000 bytes over 4 seconds is a budget of 380 kbit/s for picture and sound together.
TEST_F(ShrinkRuns, VideoUnderTwoHundredThousandBytes) {
  auto fixtures = nuvex::testing::media_fixtures::media_fixtures();
  ASSERT_TRUE(fixtures) << fixtures.error();
  const fs::path input = dir_.path() / "clip.mp4";
  fs::copy_file(fixtures->muxed, input);
  const MediaFile out = shrink(input, 200'000, "clip small.mp4");
  EXPECT_EQ(media::real_media::codec_names(dir_.path() / "clip small.mp4"), "h264,aac");
  ASSERT_TRUE(out.duration.has_value());
  EXPECT_NEAR(*out.duration, 4.0, 0.1);
  // Pass 1 reports within 0 to 0.3, pass 2 within 0.3 to 1.0, and both report.
  int run = -1;
  std::vector<int> reports_per_run;
  for (const auto& e : events_) {
    if (std::holds_alternative<Args>(e)) {
      ++run;
      // A list is recorded before its run, so this counter belongs to the reports that follow. The
      // back() below relies on that order, since a report ahead of the first list would find no
      // counter.
      reports_per_run.push_back(0);
      continue;
    }
    const auto& r = std::get<SpanReport>(e);
    ASSERT_TRUE(r.progress.has_value());
    const bool first = run % 2 == 0;
    EXPECT_GE(*r.progress, first ? 0.0 : 0.3);
    EXPECT_LE(*r.progress, first ? 0.3 : 1.0);
    ++reports_per_run.back();
  }
  ASSERT_GE(reports_per_run.size(), 2u);
  // The loop checks only the reports that came, so without these two lines a silent encode would
  // pass.
  EXPECT_GT(reports_per_run[0], 0);
  EXPECT_GT(reports_per_run[1], 0);
}

// 20,000 bytes over 4 seconds is 38 kbit/s, a little above the 32 under which music is refused.
// MP3 pads the sound to whole frames, hence the wider tolerance on the duration.
TEST_F(ShrinkRuns, MusicUnderTwentyKilobytes) {
  const fs::path input = dir_.path() / "tone.wav";
  ASSERT_TRUE(media::real_media::make_media({"-f", "lavfi", "-i", "sine=frequency=440:duration=4", input.string()}));
  const MediaFile out = shrink(input, 20'000, "tone.mp3");
  EXPECT_EQ(out.audio_codec.value_or(""), "mp3");
  ASSERT_TRUE(out.duration.has_value());
  EXPECT_NEAR(*out.duration, 4.0, 0.2);
}

// At 90% of the limit and 0.3 bytes a pixel, 92,160 bytes plan for 307,200 pixels: 640x480, right
// at the smallest width allowed. A lower limit would be refused by the plan.
TEST_F(ShrinkRuns, PictureUnderOneHundredKilobytes) {
  const fs::path input = dir_.path() / "chart.png";
  ASSERT_TRUE(media::real_media::make_media(
      {"-f", "lavfi", "-i", "testsrc2=size=2000x1500", "-frames:v", "1", "-update", "1", input.string()}));
  // A source within the limit would be refused as already small, and nothing would be encoded.
  ASSERT_GT(fs::file_size(input), 102'400u);
  const MediaFile out = shrink(input, 102'400, "chart.jpg");
  EXPECT_EQ(media::real_media::codec_names(dir_.path() / "chart.jpg"), "mjpeg");
  ASSERT_TRUE(out.width && out.height);
  EXPECT_GE(*out.width, 640u);
  EXPECT_LE(*out.width, 2000u);
  EXPECT_NEAR(static_cast<double>(*out.width) / *out.height, 4.0 / 3.0, 0.01) << *out.width << "x" << *out.height;
}

}  // namespace
}  // namespace nuvex::video::media::shrink
