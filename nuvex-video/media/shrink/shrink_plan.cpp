/*
 * Works out, without running anything, whether a file can be brought under a target size and with
 * which settings. Each kind has its own planner, and each goes through the same stages: give up on
 * missing measurements, answer at once when the file already fits, turn the target into a bit rate
 * or a scale, and refuse when that falls below a floor. What is left becomes an ok plan with a
 * grade and an estimated size that is capped at the target.
 */
#include "nuvex-video/media/shrink/shrink_plan.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "nuvex-video/media/shrink/music_rates.hpp"
#include "nuvex-video/media/shrink/shrink_numbers.hpp"

namespace nuvex::video::media::shrink {
namespace {


bool one_of(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

// The video rate in kbit/s that fills 95 % of the target over the duration.
double budget_kbps(std::uint64_t target_bytes, double duration) {
  // Example: 10,000,000 bytes over 100 s are 80,000,000 bits, 95 % of which is 76,000,000, so 760
  // kbit/s. The callers rule out a duration of zero or less before this division.
  return static_cast<double>(target_bytes) * 8 * 0.95 / duration / 1000;
}

ShrinkPlan with_ext(ShrinkVerdict verdict, std::string ext) {
  ShrinkPlan plan;
  plan.verdict = verdict;
  plan.ext = std::move(ext);
  return plan;
}

// The estimate is the file's own size, which the callers have already found to be within the
// target.
ShrinkPlan already_small(std::string ext, std::uint64_t size) {
  ShrinkPlan plan = with_ext(ShrinkVerdict::already_small, std::move(ext));
  plan.est_size = size;
  return plan;
}

ShrinkPlan plan_music(const MediaFile& file, std::uint64_t target) {
  const bool m4a = one_of(file.ext, {"m4a", "m4b", "aac"});
  std::string ext = m4a ? "m4a" : "mp3";
  // Written as a negated comparison so that NaN is caught too; `<= 0` would let it pass. This test
  // precedes the size test, so a file without a usable duration is unknown even when it already
  // fits.
  if (!file.duration || !(*file.duration > 0)) return with_ext(ShrinkVerdict::unknown, std::move(ext));
  if (file.size <= target) return already_small(std::move(ext), file.size);
  const double duration = *file.duration;
  const double budget = budget_kbps(target, duration);
  if (budget < kMinMusicKbps) return with_ext(ShrinkVerdict::too_long, std::move(ext));
  const double k = std::min<double>(budget, kMaxMusicKbps);
  // A source rate below the music floor is ignored, since using it as a cap would pull the result
  // below that floor.
  const std::optional<std::uint32_t> source =
      file.audio_kbps && *file.audio_kbps >= kMinMusicKbps ? file.audio_kbps : std::nullopt;
  std::uint32_t rate = 0;
  if (m4a) {
    rate = aac_rate(k);
    if (source) rate = std::min(rate, std::min(*source, kMaxMusicKbps));
  } else {
    rate = mp3_ladder_step(k);
    // The source rate is put on the ladder before the comparison, so the smaller of the two is
    // still a ladder step.
    if (source) rate = std::min(rate, mp3_ladder_step(*source));
  }
  ShrinkPlan plan = with_ext(ShrinkVerdict::ok, std::move(ext));
  plan.grade = rate >= 128 ? ShrinkGrade::good : rate >= 64 ? ShrinkGrade::ok : ShrinkGrade::low;
  // From kbit/s to bytes: 200 s at 128 kbit/s give 200 × 128 × 1000 ÷ 8 = 3,200,000 bytes.
  plan.est_size = std::min(target, sat_u64(duration * rate * 1000 * 0.125));
  plan.audio_kbps = rate;
  return plan;
}

ShrinkPlan plan_video(const MediaFile& file, std::uint64_t target) {
  if (!file.duration || !(*file.duration > 0)) return with_ext(ShrinkVerdict::unknown, "mp4");
  if (file.size <= target) return already_small("mp4", file.size);
  const double duration = *file.duration;
  const double budget = budget_kbps(target, duration);
  double audio = 0;
  if (file.has_audio) {
    // The sound is served first and the picture gets the rest: a budget of 760 gives 96 to the
    // sound and 664 to the video. A source with a lower audio rate keeps that rate, but not below
    // 32: 48 stays 48, 20 becomes 32.
    audio = budget >= 1500 ? 128 : budget >= 600 ? 96 : 64;
    if (file.audio_kbps && *file.audio_kbps != 0 && *file.audio_kbps < audio) {
      audio = std::max<double>(*file.audio_kbps, 32);
    }
  }
  const std::optional<std::uint32_t> audio_kbps =
      file.has_audio ? std::optional<std::uint32_t>(sat_u32(audio)) : std::nullopt;
  double video = budget - audio;
  if (video < kMinVideoKbps) {
    ShrinkPlan plan = with_ext(ShrinkVerdict::too_long, "mp4");
    // The difference is negative when the sound alone exceeds the budget; sat_u32 then gives 0
    // instead of an invalid conversion.
    plan.video_kbps = sat_u32(video);
    plan.audio_kbps = audio_kbps;
    return plan;
  }
  if (file.video_kbps && *file.video_kbps != 0) video = std::min<double>(video, *file.video_kbps);
  const double source_fps = file.fps.value_or(30);
  // At 664 kbit/s a 60 fps source drops to 30, while 25 or 29.97 stays as it is. From 1500 kbit/s
  // on, only rates above 60 are lowered.
  const double fps = video < 1500 && source_fps > 30.5 ? 30 : std::min(source_fps, 60.0);

  ShrinkPlan plan = with_ext(ShrinkVerdict::ok, "mp4");
  if (file.width && file.height && std::min(*file.width, *file.height) != 0) {
    const std::uint32_t source_short = std::min(*file.width, *file.height);
    const std::uint32_t source_long = std::max(*file.width, *file.height);
    // The size limit applies to the short side, so portrait and landscape are treated alike. At
    // 664 kbit/s it is 480, which turns 1920×1080 into 854×480.
    const std::uint32_t wanted = video >= 2500 ? 1080 : video >= 1200 ? 720 : video >= 600 ? 480 : 360;
    std::uint32_t width = *file.width;
    std::uint32_t height = *file.height;
    if (wanted < source_short) {
      const std::uint32_t long_side = even_long_side(source_long, wanted, source_short);
      const bool landscape = *file.width >= *file.height;
      width = landscape ? long_side : wanted;
      height = landscape ? wanted : long_side;
    }
    // Bits per pixel of each frame: 664,000 ÷ (30 × 854 × 480) is about 0.054, which grades as ok.
    // The lower bound of 1 on fps keeps a zero frame rate out of the division.
    const double q = video * 1000 / (std::max(fps, 1.0) * width * height);
    plan.grade = q >= 0.06 ? ShrinkGrade::good : q >= 0.03 ? ShrinkGrade::ok : ShrinkGrade::low;
    plan.width = width;
    plan.height = height;
  } else {
    // Without dimensions the rate alone sets the grade, and the plan's width and height stay
    // empty.
    plan.grade = video >= 1200 ? ShrinkGrade::ok : ShrinkGrade::low;
  }
  plan.video_kbps = sat_u32(std::round(video));
  plan.audio_kbps = audio_kbps;
  plan.fps = fps;
  plan.est_size = std::min(target, sat_u64(duration * (audio + video) * 1000 * 0.125 * 1.01));
  return plan;
}

double encoder_bytes_per_pixel(std::string_view ext, double source) {
  if (one_of(ext, {"jpg", "jpeg", "jfif"})) return std::clamp(source, 0.08, 0.5);
  if (one_of(ext, {"heic", "heif", "avif", "webp"})) return std::clamp(1.6 * source, 0.1, 0.5);
  return 0.3;
}

ShrinkPlan plan_picture(const MediaFile& file, std::uint64_t target) {
  std::string ext = file.has_alpha && one_of(file.ext, {"png", "gif", "tif", "tiff", "webp"}) ? "webp" : "jpg";
  if (!file.width || !file.height) return with_ext(ShrinkVerdict::unknown, std::move(ext));
  if (file.size <= target) return already_small(std::move(ext), file.size);
  const std::uint32_t w = *file.width;
  const std::uint32_t h = *file.height;
  const double pixels = static_cast<double>(w) * h;
  const double source = static_cast<double>(file.size) / std::max(pixels, 1.0);
  const double f = encoder_bytes_per_pixel(file.ext, source);
  // Bytes grow with the area, so the side scales with the square root. A 4000×3000 jpg of
  // 6,000,000 bytes has f = 0.5; for a target of 2,000,000 the ratio is 1,800,000 ÷ 6,000,000 =
  // 0.3 and the scale about 0.548, giving 2191×1643.
  const double scale = std::min(1.0, std::sqrt(static_cast<double>(target) * 0.9 / (pixels * f)));
  const std::uint32_t long_side = std::max(w, h);
  const std::uint32_t new_long = sat_u32(std::round(long_side * scale));
  // The floor is the picture's own longer side when that is under 640: a picture 500 long is
  // refused as soon as it would have to get smaller at all.
  if (new_long < std::min(long_side, kMinImageLongSide)) return with_ext(ShrinkVerdict::too_long, std::move(ext));
  ShrinkPlan plan = with_ext(ShrinkVerdict::ok, std::move(ext));
  plan.width = w;
  plan.height = h;
  if (new_long < long_side) {
    const std::uint32_t short_side = std::min(w, h);
    const std::uint32_t new_short =
        std::max<std::uint32_t>(1, sat_u32(std::round(static_cast<double>(short_side) * new_long / long_side)));
    const bool landscape = w >= h;
    plan.width = landscape ? new_long : new_short;
    plan.height = landscape ? new_short : new_long;
  }
  // A picture that keeps its full size is good however small it is, because the bound is the
  // lesser of its longer side and 1600.
  plan.grade = new_long >= std::min(long_side, 1600u) ? ShrinkGrade::good
               : new_long >= 1000                      ? ShrinkGrade::ok
                                                       : ShrinkGrade::low;
  plan.est_size = std::min(target, sat_u64(pixels * f * scale * scale));
  return plan;
}

}  // namespace

ShrinkPlan plan_shrink(const MediaFile& file, std::uint64_t target_bytes) {
  switch (file.kind) {
    case MediaKind::audio:
      return plan_music(file, target_bytes);
    case MediaKind::video:
      return plan_video(file, target_bytes);
    case MediaKind::image:
      return plan_picture(file, target_bytes);
    case MediaKind::other:
      break;
  }
  return with_ext(ShrinkVerdict::unknown, file.ext);
}

}  // namespace nuvex::video::media::shrink
