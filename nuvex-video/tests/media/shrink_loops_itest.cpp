/*
 * Drives shrink_media with a fake ffmpeg whose output sizes are scripted, so the branches of the
 * retry rules are reached without real encoding. A case writes its sizes, calls the fixture's
 * shrink and reads events_, the one ordered record that both the before-run callback and the
 * progress callback append to. The other readers are views of that record, and the order of its
 * two kinds of event ties a report to its run. A first pass uses up no size, and the last size of
 * a list serves for later encodes too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-video/media/shrink/shrink_loops.hpp"
#include "nuvex-video/media/shrink/shrink_media.hpp"
#include "testing/fake_tools/fake_ffmpeg.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The shrink loops with the size-list stand-in for ffmpeg, which writes the next size of a list
// to its last argument: the rates, sizes and passes each rule chooses, what is reported, and that
// no temporary output or pass log is left behind on any way out.
namespace nuvex::video::media::shrink {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using errors::MediaProblem;
using errors::VideoError;

// What a shrink did, in order: each argument list just before its run, and each report.
using Event = std::variant<Args, SpanReport>;

// Gives the argument after the first `key`, or an empty string when the key is missing or comes
// last, so the caller needs no check of its own.
std::string after(const Args& args, std::string_view key) {
  const auto it = std::find(args.begin(), args.end(), key);
  return it == args.end() || it + 1 == args.end() ? std::string() : *(it + 1);
}

bool first_pass(const Args& args) { return after(args, "-pass:v") == "1"; }

// events_ grows over calls to shrink, so a case that shrinks in a loop must clear it before it
// counts runs again.
class ShrinkLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here ends SetUp and GoogleTest then skips the test body, so ffmpeg_ is set
    // whenever a case runs.
    auto installed = nuvex::testing::fake_tools::install_fake_ffmpeg("size-list", dir_.path());
    ASSERT_TRUE(installed) << installed.error();
    ffmpeg_ = *installed;
    fs::create_directories(out_folder());
  }

  void TearDown() override {
    // Every case, success, failure and cancel alike, leaves no temporary output and no pass log.
    for (const auto& e : fs::directory_iterator(out_folder()))
      EXPECT_EQ(e.path().filename().string().find(".nuvextmp."), std::string::npos) << e.path();
    // SetUp makes only the output folder. This one may be missing when a shrink ends at the plan,
    // and directory_iterator throws on a missing folder.
    if (fs::exists(private_folder())) {
      for (const auto& e : fs::directory_iterator(private_folder()))
        EXPECT_FALSE(e.path().filename().string().starts_with("nuvex-pass-")) << e.path();
    }
  }

  fs::path out_folder() const { return dir_.path() / "out"; }
  fs::path private_folder() const { return dir_.path() / "private"; }

  // Opening the stream truncates the file, so a call replaces the list rather than adding to it.
  // Entries are text because a case may need one that is no number, such as "none".
  void sizes(const std::vector<std::string>& list) {
    std::ofstream file(ffmpeg_.string() + ".sizes");
    for (const auto& s : list) file << s << "\n";
  }
  // The temporary stream is closed at the end of the statement, so the number is on disk before
  // the fake starts.
  void hang_from_run(int n) { std::ofstream(ffmpeg_.string() + ".hang") << n << "\n"; }

  // With `cancel`: fired by the first report that comes once `cancel_from_run` lists have run.
  std::expected<ShrinkResult, VideoError> shrink(const MediaFile& file, std::uint64_t limit, std::string name,
                                                 std::stop_source* cancel = nullptr, std::size_t cancel_from_run = 0) {
    // A default stop_token has no stop state and can never ask for a stop. The argument list is
    // recorded just before its run, so the reports of that run land behind it in events_.
    ShrinkRun run{ffmpeg_, cancel ? cancel->get_token() : std::stop_token(),
                  [this](const Args& args) { events_.emplace_back(args); }};
    return shrink_media(run, private_folder(), file, limit, out_folder() / name,
                        [this, cancel, cancel_from_run](const SpanReport& r) {
                          events_.emplace_back(r);
                          // Only argument lists count here, not reports. With cancel_from_run 0
                          // the first report cancels even if nothing has run; with 2 it has to
                          // come after the second list.
                          if (cancel && runs().size() >= cancel_from_run) cancel->request_stop();
                        });
  }

  std::vector<Args> runs() const {
    std::vector<Args> lists;
    for (const Event& e : events_)
      if (const auto* a = std::get_if<Args>(&e)) lists.push_back(*a);
    return lists;
  }
  std::vector<SpanReport> all_reports() const {
    std::vector<SpanReport> reports;
    for (const Event& e : events_)
      if (const auto* r = std::get_if<SpanReport>(&e)) reports.push_back(*r);
    return reports;
  }
  // The reports each run gave, by run.
  std::vector<std::vector<SpanReport>> reports_by_run() const {
    // Index 0 holds what was reported before the first run, so run n is at index n and there is
    // one entry more than there were runs. A report given ahead of its run, as for pictures, falls
    // into the entry before it.
    std::vector<std::vector<SpanReport>> by_run(1);
    for (const Event& e : events_) {
      if (std::holds_alternative<Args>(e)) {
        by_run.emplace_back();
      } else {
        by_run.back().push_back(std::get<SpanReport>(e));
      }
    }
    return by_run;
  }

  nuvex::testing::fixtures::TempDir dir_ = nuvex::testing::fixtures::TempDir::create("shrink-loops").value();
  fs::path ffmpeg_;
  std::vector<Event> events_;
};

// No sound is set, so the whole budget goes to the picture. The 100,000,000 bytes are far above
// the limits used here, which keeps the plan from calling the file small already.
MediaFile video_1080p(std::uint32_t w = 1920, std::uint32_t h = 1080) {
  MediaFile file = MediaFile::basic("/in/clip.mkv", 100'000'000);
  file.kind = MediaKind::video;
  file.duration = 1.0;
  file.width = w;
  file.height = h;
  file.fps = 30;
  return file;
}

// 400,000 bytes over one second: budget 3040 kbit/s, so 1920x1080 stays and the rate is 3040.
constexpr std::uint64_t kVideoLimit = 400'000;

// An ASSERT in a void helper returns from the helper alone, so the caller's later checks still run
// after a failure here.
void expect_over_target(const std::expected<ShrinkResult, VideoError>& result) {
  ASSERT_FALSE(result.has_value());
  const auto* media = result.error().get_if<VideoError::Media>();
  ASSERT_NE(media, nullptr) << result.error().message();
  EXPECT_EQ(media->problem, MediaProblem::over_target);
}

TEST_F(ShrinkLoops, VideoTenPercentOverRunsOneMoreSecondPassAtTheScaledRate) {
  // The first pass takes no size, so 440,000 goes to the first of the second passes and 399,000 to
  // its repeat.
  sizes({"440000", "399000"});
  const auto result = shrink(video_1080p(), kVideoLimit, "clip.mp4");
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(*result, (ShrinkResult{out_folder() / "clip.mp4", 399'000}));
  EXPECT_EQ(fs::file_size(out_folder() / "clip.mp4"), 399'000u);
  const auto lists = runs();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_TRUE(first_pass(lists[0]));
  EXPECT_EQ(after(lists[1], "-pass:v"), "2");
  EXPECT_EQ(after(lists[1], "-b:v"), "3040k");
  EXPECT_EQ(after(lists[2], "-pass:v"), "2");
  // 440,000 ÷ 400,000 is 1.1 times the limit. The rate is scaled to reach 95% of the limit, cut by
  // a further 3% and rounded down: 0.95 ÷ 1.1 × 0.97 × 3040 = 2546.7, so 2546k.
  const auto expected_rate = static_cast<unsigned>(std::floor(0.95 / 1.1 * 0.97 * 3040));
  EXPECT_EQ(after(lists[2], "-b:v"), std::to_string(expected_rate) + "k");
  // The repeat reads the log that the one first pass wrote, so a new rate needs no new first pass
  // while the picture keeps its size.
  EXPECT_EQ(after(lists[0], "-passlogfile:v"), after(lists[2], "-passlogfile:v"));
  EXPECT_TRUE(after(lists[0], "-passlogfile:v").starts_with(private_folder().string() + "/nuvex-pass-"));
  // Reports: pass 1 within 0 to 0.3, pass 2 within 0.3 to 1.0, retrying only on the repeat.
  const auto reports = reports_by_run();
  const std::vector<std::pair<Span, bool>> spans{{{0.0, 0.3}, false}, {{0.3, 1.0}, false}, {{0.3, 1.0}, true}};
  for (std::size_t run = 0; run < spans.size(); ++run) {
    // An entry without reports passes this loop, so the case bounds the reports but does not ask
    // for any.
    for (const SpanReport& r : reports[run + 1]) {
      ASSERT_TRUE(r.progress.has_value());
      EXPECT_GE(*r.progress, spans[run].first.from);
      EXPECT_LE(*r.progress, spans[run].first.to);
      EXPECT_EQ(r.retrying, spans[run].second);
    }
  }
}

// Twice the limit scales the rate by 0.95 ÷ 2 × 0.97 = 0.46: 3040 becomes 1400 and then 645. The
// second cut goes with the step from 1080 to 720, and a pass log describes the frames it was made
// from, so a new first pass is needed. The portrait round shows that the cap follows the short
// side, not the width.
TEST_F(ShrinkLoops, OverAtTheSecondAttemptMakesThePictureSmallerAfterANewFirstPass) {
  for (const auto& [w, h] : {std::pair{1920u, 1080u}, std::pair{1080u, 1920u}}) {
    events_.clear();
    // The fake keeps its place in the list here. Without the removal the portrait round would
    // start after the sizes the first round used.
    fs::remove(ffmpeg_.string() + ".taken");
    sizes({"800000", "800000", "1000"});
    const auto result = shrink(video_1080p(w, h), kVideoLimit, "clip.mp4");
    ASSERT_TRUE(result.has_value()) << result.error().message();
    const auto lists = runs();
    ASSERT_EQ(lists.size(), 5u);
    EXPECT_EQ((std::vector<bool>{first_pass(lists[0]), first_pass(lists[1]), first_pass(lists[2]),
                                 first_pass(lists[3]), first_pass(lists[4])}),
              (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(after(lists[3], "-b:v"), after(lists[4], "-b:v")) << "the new first pass runs at the new rate";
    EXPECT_NE(after(lists[4], "-vf").find("min(720,"), std::string::npos) << after(lists[4], "-vf");
    // Up to the third list the picture keeps the source's size, and the filter only rounds each
    // side down to an even number.
    EXPECT_EQ(after(lists[2], "-vf"), "scale=trunc(iw/2)*2:trunc(ih/2)*2");
    // Frees the name clip.mp4, since a taken name would make the next round write to another one.
    fs::remove(result->path);
  }
}

// In these rows the short side drops to the next of 720, 480 and 360, and the long side follows in
// proportion, to the nearest even number: 1280 × 480 ÷ 720 = 853.3 gives 854, and 854 × 360 ÷ 480
// = 640.5 gives 640. At 360 there is no smaller step and the result is empty.
TEST(SmallerVideoSize, StepsTheShortSideDownOnce) {
  EXPECT_EQ(smaller_video_size(1920, 1080), (std::pair{1280u, 720u}));
  EXPECT_EQ(smaller_video_size(1080, 1920), (std::pair{720u, 1280u}));
  EXPECT_EQ(smaller_video_size(854, 480), (std::pair{640u, 360u}));
  EXPECT_EQ(smaller_video_size(1280, 720), (std::pair{854u, 480u}));
  EXPECT_EQ(smaller_video_size(640, 360), std::nullopt);
  EXPECT_EQ(smaller_video_size(361, 361), (std::pair{360u, 360u}));
}

// 8,000,000 bytes is 20 times the limit: 0.95 ÷ 20 × 0.97 × 3040 is about 140 kbit/s, so the
// shrink ends after one first and one second pass.
TEST_F(ShrinkLoops, VideoWhoseNextRateIsBelow150FailsAtOnce) {
  sizes({"8000000"});
  expect_over_target(shrink(video_1080p(), kVideoLimit, "clip.mp4"));
  EXPECT_EQ(runs().size(), 2u);
}

// An output 1.2 times the limit takes the rate from 3040 to 2334 and then 1792, well above 150, so
// it is the number of attempts that ends this shrink.
TEST_F(ShrinkLoops, VideoOverThreeTimesIsOverTarget) {
  sizes({"480000"});
  expect_over_target(shrink(video_1080p(), kVideoLimit, "clip.mp4"));
  EXPECT_EQ(runs().size(), 5u) << "pass 1, three second passes and the one repeated first pass";
}

// An output whose size cannot be read is neither kept nor tried again: one first and one second
// pass, then over_target.
TEST_F(ShrinkLoops, UnreadableSizeCountsAsTooLarge) {
  sizes({"none"});
  expect_over_target(shrink(video_1080p(), kVideoLimit, "clip.mp4"));
  EXPECT_EQ(runs().size(), 2u);
}

// The source rate caps the first try: under a budget of 152 kbit/s, sources of 128, 64 and 32
// start at just those rates.
MediaFile music(const char* ext, std::uint32_t source_kbps) {
  MediaFile file = MediaFile::basic(std::string("/in/song.") + ext, 1'000'000);
  file.kind = MediaKind::audio;
  file.duration = 10.0;
  file.has_audio = true;
  file.audio_kbps = source_kbps;
  return file;
}

// 200,000 bytes over ten seconds: a budget of 152 kbit/s.
constexpr std::uint64_t kMusicLimit = 200'000;

// The output is 1.3 times the limit, and 128 × 0.95 ÷ 1.3 is about 93.5, which MP3 rounds down to
// its 80 step. Music gets one repeat, so the second output over the limit ends it although 80 is
// still above the minimum.
TEST_F(ShrinkLoops, Mp3ThirtyPercentOverStepsTo80ThenGivesUp) {
  sizes({"260000"});
  expect_over_target(shrink(music("mp3", 128), kMusicLimit, "song.mp3"));
  const auto lists = runs();
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(after(lists[0], "-b:a"), "128k");
  EXPECT_EQ(after(lists[1], "-b:a"), "80k");
  const auto reports = reports_by_run();
  for (const auto& r : reports[2]) EXPECT_TRUE(r.retrying);
  for (const auto& r : reports[1]) EXPECT_FALSE(r.retrying);
}

// 608,000 bytes is 3.04 times the limit, and 64 × 0.95 ÷ 3.04 = 20 is raised to the minimum of 32.
// At that rate the sound is also mixed to one channel.
TEST_F(ShrinkLoops, M4aComputedAt20Uses32) {
  sizes({"608000", "150000"});
  const auto result = shrink(music("m4a", 64), kMusicLimit, "song.m4a");
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->after, 150'000u);
  const auto lists = runs();
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(after(lists[0], "-b:a"), "64k");
  EXPECT_EQ(after(lists[1], "-b:a"), "32k");
  EXPECT_EQ(after(lists[1], "-ac"), "1");
}

// One byte over is still over. The next rate would be held at the minimum of 32, the same as the
// last, so a repeat could gain nothing and none is made.
TEST_F(ShrinkLoops, MusicWhoseRateWouldNotGoDownIsOverTarget) {
  sizes({"200001"});
  expect_over_target(shrink(music("m4a", 32), kMusicLimit, "song.m4a"));
  EXPECT_EQ(runs().size(), 1u);
}

MediaFile picture() {
  MediaFile file = MediaFile::basic("/in/photo.png", 12'000'000);
  file.kind = MediaKind::image;
  file.width = 4000;
  file.height = 3000;
  return file;
}

// The plan of picture() at this limit: 2000x1500.
constexpr std::uint64_t kPictureLimit = 1'000'000;

// Reads the number out of a scale filter: in `min(2000,` the value starts 4 characters after the
// match and ends at the comma. A filter without a cap gives "none".
std::string cap_of(const Args& args) {
  const std::string vf = after(args, "-vf");
  const auto at = vf.find("min(");
  return at == std::string::npos ? std::string("none") : vf.substr(at + 4, vf.find(',', at) - at - 4);
}

// An encode far below the limit earns one larger try, aimed at 850,000 bytes. Bytes grow with the
// pixel count, so the side grows by the square root: 2000 × √1.7 gives 2607. That try comes out
// too large, so 2000 is encoded again and measured afresh.
TEST_F(ShrinkLoops, PictureWellUnderTheLimitTriesLargerThenKeepsTheRepeatAndItsSize) {
  sizes({"500000", "1100000", "510000"});
  const auto result = shrink(picture(), kPictureLimit, "photo.jpg");
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->after, 510'000u) << "the size of the file kept, not that of the larger try";
  EXPECT_EQ(fs::file_size(result->path), 510'000u);
  const auto lists = runs();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(cap_of(lists[0]), "2000");
  EXPECT_EQ(cap_of(lists[1]), std::to_string(static_cast<unsigned>(2000 * std::sqrt(850000.0 / 500000.0))));
  EXPECT_EQ(cap_of(lists[2]), "2000");
  for (const auto& l : lists) EXPECT_EQ(after(l, "-q:v"), "3");
  // One report before each encode, n / 6, none during the run.
  const std::vector<SpanReport> reports = all_reports();
  EXPECT_EQ(reports, (std::vector<SpanReport>{{1 / 6.0, false}, {2 / 6.0, false}, {3 / 6.0, false}}));
  // The values alone would not show when a report came; a report as the very first event proves
  // that it precedes the encode.
  ASSERT_TRUE(std::holds_alternative<SpanReport>(events_.front()));
}

// The 500,000 bytes of the first encode do not vouch for the repeat: at one byte over the limit it
// is refused, and no further try follows.
TEST_F(ShrinkLoops, PictureRepeatThatNoLongerFitsIsOverTarget) {
  sizes({"500000", "1100000", "1000001"});
  expect_over_target(shrink(picture(), kPictureLimit, "photo.jpg"));
  EXPECT_EQ(runs().size(), 3u);
}

TEST_F(ShrinkLoops, PictureLargerTryThatFitsIsKept) {
  sizes({"500000", "900000"});
  const auto result = shrink(picture(), kPictureLimit, "photo.jpg");
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->after, 900'000u);
  EXPECT_EQ(runs().size(), 2u);
}

// At twice the limit the quality argument first goes from 3 to 5 at the same cap. Then the cap
// shrinks by √(0.92 ÷ 2) = 0.678, rounded down: 2000, 1356, 919. The next would be 623, so it is
// raised to 640, where 8 is the last try.
TEST_F(ShrinkLoops, PictureCapsShrinkToThe640FloorWhereLevelTwoDecides) {
  sizes({"2000000"});
  expect_over_target(shrink(picture(), kPictureLimit, "photo.jpg"));
  const auto lists = runs();
  std::vector<std::string> caps, levels;
  for (const auto& l : lists) {
    caps.push_back(cap_of(l));
    levels.push_back(after(l, "-q:v"));
  }
  EXPECT_EQ(caps, (std::vector<std::string>{"2000", "2000", "1356", "919", "640"}));
  EXPECT_EQ(levels, (std::vector<std::string>{"3", "5", "5", "5", "8"}));
}

// Just over the limit, the square root rule would take off less than 5%, so each step takes 5%.
// After two encodes at 2000 the caps are 1900, 1805, 1714, 1628, 1546 and 1468.
TEST_F(ShrinkLoops, PictureJustOverRunsAtMostEightEncodes) {
  sizes({"1010000"});
  expect_over_target(shrink(picture(), kPictureLimit, "photo.jpg"));
  const auto lists = runs();
  ASSERT_EQ(lists.size(), 8u);
  EXPECT_EQ(cap_of(lists[7]), "1468");
  const std::vector<SpanReport> reports = all_reports();
  ASSERT_EQ(reports.size(), 8u);
  EXPECT_DOUBLE_EQ(*reports[4].progress, 5 / 6.0);
  // From the sixth encode on, n ÷ 6 would reach 1.0 before the work is done, so the report is held
  // at 0.9.
  EXPECT_DOUBLE_EQ(*reports[5].progress, 0.9);
  EXPECT_DOUBLE_EQ(*reports[7].progress, 0.9);
}

TEST_F(ShrinkLoops, PictureFittingAtLevelOneStops) {
  sizes({"1100000", "990000"});
  const auto result = shrink(picture(), kPictureLimit, "photo.jpg");
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->after, 990'000u);
  EXPECT_EQ(runs().size(), 2u);
}

// The two rounds stop in the first pass and in the second, when the log of a finished pass may
// exist too. TearDown then does the search for leftovers.
TEST_F(ShrinkLoops, CancelDuringAnEncodeDeletesTheTemporaryOutputAndThePassLogs) {
  for (const int hang_at : {1, 2}) {
    events_.clear();
    // The fake counts its runs here. Without the removal the second round would go on from the old
    // count, and hang_at would no longer name the pass meant.
    fs::remove(ffmpeg_.string() + ".runs");
    hang_from_run(hang_at);
    std::stop_source cancel;
    const auto result = shrink(video_1080p(), kVideoLimit, "clip.mp4", &cancel, hang_at);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is<VideoError::Cancelled>()) << result.error().message();
    EXPECT_EQ(runs().size(), static_cast<std::size_t>(hang_at));
    EXPECT_FALSE(fs::exists(out_folder() / "clip.mp4"));
  }
  events_.clear();
  std::stop_source cancel;
  // cancel_from_run is 0 and a picture reports before it encodes, so the stop is asked for before
  // the first encode starts.
  const auto picture_result = shrink(picture(), kPictureLimit, "photo.jpg", &cancel);
  EXPECT_TRUE(!picture_result && picture_result.error().is<VideoError::Cancelled>());
}

// 10 bytes are under the limit already, and 1000 bytes for one second is 7.6 kbit/s, below the 150
// a video needs. notes.txt is exactly as large as the limit yet unreadable, because an unknown
// kind is refused before its size counts.
TEST_F(ShrinkLoops, PlanVerdictsBecomeProblemsAndNothingRuns) {
  MediaFile small = picture();
  small.size = 10;
  MediaFile unknown = video_1080p();
  unknown.duration.reset();
  MediaFile other = MediaFile::basic("/in/notes.txt", 1'000'000);
  for (const auto& [file, problem] : {std::pair{small, MediaProblem::already_small},
                                      std::pair{unknown, MediaProblem::unreadable},
                                      std::pair{video_1080p(), MediaProblem::too_long},
                                      std::pair{other, MediaProblem::unreadable}}) {
    const auto result = shrink(file, problem == MediaProblem::too_long ? 1000 : kPictureLimit, "x.mp4");
    ASSERT_FALSE(result.has_value());
    const auto* media = result.error().get_if<VideoError::Media>();
    ASSERT_NE(media, nullptr) << result.error().message();
    EXPECT_EQ(media->problem, problem);
  }
  EXPECT_TRUE(runs().empty());
}

// The name passed in is only a wish: a caller must read result->path to learn where the file went.
TEST_F(ShrinkLoops, ResultTakesTheFirstFreeName) {
  std::ofstream(out_folder() / "song.mp3") << "taken";
  sizes({"1000"});
  const auto result = shrink(music("mp3", 128), kMusicLimit, "song.mp3");
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->path, out_folder() / "song (2).mp3");
}

}  // namespace
}  // namespace nuvex::video::media::shrink
