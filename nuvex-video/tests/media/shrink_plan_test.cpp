/*
 * Checks plan_shrink, which turns the facts of a file and a target in bytes into a verdict, a
 * format, a size estimate and the rates or picture size to encode at. A row of plan_cases holds
 * the input and the full expected plan; file_of turns the input into a MediaFile, and both plans
 * are compared as JSON text. Many rows sit on the two sides of a threshold, or give a file two
 * possible verdicts to fix which one wins. The last test pins the JSON form on which that
 * comparison rests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"

// The shrink planner as a table of files and targets, and the plan's JSON form. A row names the
// facts up to the last one it sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
namespace nuvex::video::media::shrink {
namespace {

using V = ShrinkVerdict;
using G = ShrinkGrade;

// Rows fill this by position, so the order of the fields is part of the table: a field added in
// the middle would shift the values of existing rows.
struct Facts {
  MediaKind kind = MediaKind::other;
  const char* ext = "";
  std::uint64_t size = 0;
  std::optional<double> duration;
  std::optional<std::uint32_t> width, height;
  std::optional<double> fps;
  std::optional<std::uint32_t> video_kbps, audio_kbps;
  bool has_audio = false;
  bool has_alpha = false;
};

// A fact that a row leaves out arrives empty, not zero, so the planner sees it as unknown: a
// missing fps, for example, gives 30.
MediaFile file_of(const Facts& f) {
  MediaFile file = MediaFile::basic(std::string("/in/f.") + f.ext, f.size);
  file.kind = f.kind;
  file.ext = f.ext;
  file.duration = f.duration;
  file.width = f.width;
  file.height = f.height;
  file.fps = f.fps;
  file.video_kbps = f.video_kbps;
  file.audio_kbps = f.audio_kbps;
  file.has_audio = f.has_audio;
  file.has_alpha = f.has_alpha;
  return file;
}

// `plan` is the whole expected result, so an empty field in it claims that the planner leaves that
// field empty.
struct PlanCase {
  const char* name;
  Facts file;
  std::uint64_t target;
  ShrinkPlan plan;
};

// The target whose budget B = target × 8 × 0.95 ÷ duration ÷ 1000 is `kbps` over `seconds`.
std::uint64_t target_for(double kbps, double seconds) {
  // Turns the budget formula round and rounds to whole bytes: 700 kbit/s over 10 seconds is
  // 921,052.6, so 921,053. That reads back as just over 700, which leaves 604 for the picture
  // after 96 for the sound.
  return static_cast<std::uint64_t>(std::llround(kbps * 1000 * seconds / 8 / 0.95));
}

// Larger than the target of each row that uses it, so none of them can pass as already small. Half
// of it over 10 seconds is a budget of 380,000 kbit/s, which leaves the source's own rate to
// decide.
constexpr std::uint64_t kBig = 1'000'000'000;

// Verdicts have an order: missing facts come first, then already small, where a size equal to the
// target counts, then too long. Music takes the lowest of budget, source rate and 320, and MP3
// rounds that down to a fixed step: 5,000,000 bytes over 600 seconds is 63.3 kbit/s, so 56 as MP3
// but 63 as M4A. The estimate is rate × duration ÷ 8: 56,000 × 600 ÷ 8 = 4,200,000.
const std::vector<PlanCase>& plan_cases() {
  // Video estimates add 1%: 1600 + 40 kbit/s over 10 seconds is 2,050,000 bytes, so 2,070,500.
  // Below 2500 kbit/s 1080 gives way to 720, and below 1500 a higher frame rate falls to 30,
  // otherwise to 60 at most. Sound is taken out of the budget first: 100 − 64 leaves 36, under the
  // minimum of 150, and 50 − 64 is given as 0. A picture is planned at 90% of the target and 0.3
  // bytes a pixel: 900,000 bytes are 3,000,000 pixels, 2000x1500.
  static const std::vector<PlanCase> cases{
      // Music.
      {"music_10_min_mp3", {MediaKind::audio, "flac", 50'000'000, 600.0}, 5'000'000,
       {V::ok, G::low, "mp3", 4'200'000, {}, {}, {}, {}, 56}},
      {"music_10_min_m4a", {MediaKind::audio, "m4a", 50'000'000, 600.0}, 5'000'000,
       {V::ok, G::low, "m4a", 4'725'000, {}, {}, {}, {}, 63}},
      {"music_budget_250_source_200_mp3",
       {MediaKind::audio, "mp3", kBig, 100.0, {}, {}, {}, {}, 200}, target_for(250, 100),
       {V::ok, G::good, "mp3", 2'400'000, {}, {}, {}, {}, 192}},
      {"music_budget_250_source_200_m4a",
       {MediaKind::audio, "aac", kBig, 100.0, {}, {}, {}, {}, 200}, target_for(250, 100),
       {V::ok, G::good, "m4a", 2'500'000, {}, {}, {}, {}, 200}},
      {"music_budget_above_320", {MediaKind::audio, "wav", kBig, 10.0}, target_for(1000, 10),
       {V::ok, G::good, "mp3", 400'000, {}, {}, {}, {}, 320}},
      {"music_under_32_too_long", {MediaKind::audio, "mp3", kBig, 600.0}, target_for(31.9, 600),
       {V::too_long, {}, "mp3", {}, {}, {}, {}, {}, {}}},
      {"music_without_duration_unknown_before_small", {MediaKind::audio, "mp3", 10}, 100,
       {V::unknown, {}, "mp3", {}, {}, {}, {}, {}, {}}},
      {"music_zero_duration_unknown", {MediaKind::audio, "m4b", 10, 0.0}, 100,
       {V::unknown, {}, "m4a", {}, {}, {}, {}, {}, {}}},
      {"music_already_small", {MediaKind::audio, "mp3", 100, 10.0}, 100,
       {V::already_small, {}, "mp3", 100, {}, {}, {}, {}, {}}},
      {"music_already_small_before_too_long", {MediaKind::audio, "mp3", 100, 600.0}, 100,
       {V::already_small, {}, "mp3", 100, {}, {}, {}, {}, {}}},
      // Videos.
      {"portrait_1080x1920_at_1000", {MediaKind::video, "mp4", kBig, 100.0, 1080, 1920, 30.0, 1000, {}, false},
       kBig / 2, {V::ok, G::good, "mp4", 12'625'000, 480, 854, 30.0, 1000, {}}},
      {"landscape_1920x1080_kept_at_2500", {MediaKind::video, "mp4", kBig, 10.0, 1920, 1080, 25.0, 2500, {}, false},
       kBig / 2, {V::ok, G::ok, "mp4", 3'156'250, 1920, 1080, 25.0, 2500, {}}},
      {"landscape_1920x1080_at_2499_gets_720", {MediaKind::video, "mp4", kBig, 10.0, 1920, 1080, 25.0, 2499, {}, false},
       kBig / 2, {V::ok, G::good, "mp4", 3'154'987, 1280, 720, 25.0, 2499, {}}},
      {"fps_59_94_below_1500_gets_30", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, 59.94, 1499, {}, false},
       kBig / 2, {V::ok, G::ok, "mp4", 1'892'487, {}, {}, 30.0, 1499, {}}},
      {"fps_59_94_at_1500_kept", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, 59.94, 1500, {}, false},
       kBig / 2, {V::ok, G::ok, "mp4", 1'893'750, {}, {}, 59.94, 1500, {}}},
      {"fps_120_at_1500_gets_60", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, 120.0, 1500, {}, false},
       kBig / 2, {V::ok, G::ok, "mp4", 1'893'750, {}, {}, 60.0, 1500, {}}},
      {"fps_120_below_1500_gets_30", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, 120.0, 1000, {}, false},
       kBig / 2, {V::ok, G::low, "mp4", 1'262'500, {}, {}, 30.0, 1000, {}}},
      {"fps_unknown_gets_30", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, {}, 1000, {}, false},
       kBig / 2, {V::ok, G::low, "mp4", 1'262'500, {}, {}, 30.0, 1000, {}}},
      {"video_with_sound_and_a_low_source_audio_rate",
       {MediaKind::video, "mkv", kBig, 10.0, {}, {}, 25.0, 1600, 40, true}, kBig / 2,
       {V::ok, G::ok, "mp4", 2'070'500, {}, {}, 25.0, 1600, 40}},
      {"video_limited_by_its_source_rate", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, 25.0, 800, {}, true},
       target_for(2000, 10), {V::ok, G::low, "mp4", 1'171'600, {}, {}, 25.0, 800, 128}},
      {"video_at_budget_600_gets_96_audio", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, {}, {}, {}, true},
       target_for(700, 10), {V::ok, G::low, "mp4", 883'750, {}, {}, 30.0, 604, 96}},
      {"video_under_150_too_long_with_rates", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, {}, {}, {}, true},
       target_for(100, 10), {V::too_long, {}, "mp4", {}, {}, {}, {}, 36, 64}},
      {"video_negative_rate_gives_0", {MediaKind::video, "mp4", kBig, 10.0, {}, {}, {}, {}, {}, true},
       target_for(50, 10), {V::too_long, {}, "mp4", {}, {}, {}, {}, 0, 64}},
      {"video_without_duration_unknown", {MediaKind::video, "mp4", 10}, 100,
       {V::unknown, {}, "mp4", {}, {}, {}, {}, {}, {}}},
      {"video_already_small", {MediaKind::video, "mp4", 100, 4.0}, 100,
       {V::already_small, {}, "mp4", 100, {}, {}, {}, {}, {}}},
      // Pictures.
      {"png_4000x3000", {MediaKind::image, "png", 12'000'000, {}, 4000, 3000}, 1'000'000,
       {V::ok, G::good, "jpg", 900'000, 2000, 1500, {}, {}, {}}},
      {"alpha_png_as_webp", {MediaKind::image, "png", 12'000'000, {}, 4000, 3000, {}, {}, {}, false, true}, 1'000'000,
       {V::ok, G::good, "webp", 900'000, 2000, 1500, {}, {}, {}}},
      {"alpha_jpg_stays_jpg", {MediaKind::image, "jpg", 12'000'000, {}, 4000, 3000, {}, {}, {}, false, true}, 12'000'000,
       {V::already_small, {}, "jpg", 12'000'000, {}, {}, {}, {}, {}}},
      {"picture_below_640_too_long", {MediaKind::image, "png", 12'000'000, {}, 4000, 3000}, 30'000,
       {V::too_long, {}, "jpg", {}, {}, {}, {}, {}, {}}},
      {"picture_without_size_unknown_before_small", {MediaKind::image, "gif", 10, {}, 100, {}, {}, {}, {}, false, true},
       100, {V::unknown, {}, "webp", {}, {}, {}, {}, {}, {}}},
      {"picture_already_small_before_too_long", {MediaKind::image, "png", 100, {}, 4000, 3000}, 100,
       {V::already_small, {}, "jpg", 100, {}, {}, {}, {}, {}}},
      // Other files.
      {"other_unknown_with_its_ext", {MediaKind::other, "txt", kBig}, 1, {V::unknown, {}, "txt", {}, {}, {}, {}, {}, {}}},
  };
  return cases;
}

#pragma GCC diagnostic pop

class PlanShrink : public ::testing::TestWithParam<PlanCase> {};

// Comparing the JSON text covers all nine fields at once and shows both plans in full when they
// differ.
TEST_P(PlanShrink, Table) {
  const PlanCase& c = GetParam();
  const ShrinkPlan plan = plan_shrink(file_of(c.file), c.target);
  EXPECT_EQ(json::write_text(plan).value(), json::write_text(c.plan).value());
  // Unknown and too long plans carry no estimate, so there is nothing to bound. An already small
  // file is estimated at its own size, which the bound allows.
  if (plan.est_size) {
    EXPECT_LE(*plan.est_size, std::max(c.target, c.file.size));
  }
}

// GoogleTest takes only letters, digits and underscores in a test name and wants each one unique,
// so the same holds for the name of a row.
INSTANTIATE_TEST_SUITE_P(Rows, PlanShrink, ::testing::ValuesIn(plan_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole text is compared, which fixes the names and the order of the keys: an empty field must
// be written as null, not left out.
TEST(ShrinkPlanJson, WritesNineKeysInOrderWithNulls) {
  EXPECT_EQ(json::write_text(ShrinkPlan{}).value(),
            R"({"verdict":"unknown","grade":null,"ext":"","estSize":null,"width":null,"height":null,"fps":null,)"
            R"("videoKbps":null,"audioKbps":null})");
  // JSON has no NaN, so an fps that is not a number is written as null, just like a missing one.
  ShrinkPlan plan{V::ok, G::good, "mp4", 12, 640, 360, std::numeric_limits<double>::quiet_NaN(), 900, 96};
  EXPECT_EQ(json::write_text(plan).value(),
            R"({"verdict":"ok","grade":"good","ext":"mp4","estSize":12,"width":640,"height":360,"fps":null,)"
            R"("videoKbps":900,"audioKbps":96})");
  plan.fps = 29.97;
  plan.verdict = V::already_small;
  EXPECT_NE(json::write_text(plan).value().find(R"("verdict":"alreadySmall")"), std::string::npos);
  EXPECT_NE(json::write_text(plan).value().find(R"("fps":29.97)"), std::string::npos);
}

}  // namespace
}  // namespace nuvex::video::media::shrink
