#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/media/probe/media_file.hpp"

namespace nuvex::video::media::shrink {

// Whether a file can be made to fit, in this order.
enum class ShrinkVerdict : std::uint8_t { ok, already_small, too_long, unknown };
constexpr auto json_enum(std::type_identity<ShrinkVerdict>) {
  return json::enumeration<ShrinkVerdict>("ShrinkVerdict", {{ShrinkVerdict::ok, "ok"},
                                                            {ShrinkVerdict::already_small, "alreadySmall"},
                                                            {ShrinkVerdict::too_long, "tooLong"},
                                                            {ShrinkVerdict::unknown, "unknown"}});
}

// How good the result is expected to look or sound.
enum class ShrinkGrade : std::uint8_t { low, ok, good };
constexpr auto json_enum(std::type_identity<ShrinkGrade>) {
  return json::enumeration<ShrinkGrade>("ShrinkGrade",
                                        {{ShrinkGrade::low, "low"}, {ShrinkGrade::ok, "ok"}, {ShrinkGrade::good, "good"}});
}

// What shrinking one file under a size would do. Written with all nine keys in this order (null
// for an absent value or an fps that is not finite); never read back.
struct ShrinkPlan {
  ShrinkVerdict verdict = ShrinkVerdict::unknown;
  std::optional<ShrinkGrade> grade;  // only with verdict ok
  std::string ext;                   // of the output, without dot
  std::optional<std::uint64_t> est_size;  // never above the target
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> fps;
  std::optional<std::uint32_t> video_kbps;
  std::optional<std::uint32_t> audio_kbps;
  friend bool operator==(const ShrinkPlan&, const ShrinkPlan&) = default;
};

constexpr auto json_record(std::type_identity<ShrinkPlan>) {
  using json::field;
  using P = ShrinkPlan;
  return json::record<P>("ShrinkPlan", field("verdict", &P::verdict), field("grade", &P::grade), field("ext", &P::ext),
                         field("estSize", &P::est_size), field("width", &P::width), field("height", &P::height),
                         field("fps", &P::fps), field("videoKbps", &P::video_kbps), field("audioKbps", &P::audio_kbps))
      .defaulted();
}

// The plan for shrinking `file` to at most `target_bytes`: music to mp3 (m4a from m4a, m4b and
// aac) at a ladder rate, videos to two-pass H.264 in mp4 at a rate, frame rate and size that fill
// 95 % of the target, pictures to jpg (webp when transparency is to be kept) at a scale. Pure;
// what cannot be done is the verdict.
ShrinkPlan plan_shrink(const MediaFile& file, std::uint64_t target_bytes);

}  // namespace nuvex::video::media::shrink
