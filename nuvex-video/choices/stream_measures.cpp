#include "nuvex-video/choices/stream_measures.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "nuvex-video/records/format.hpp"

namespace nuvex::video::choices {

namespace {

constexpr std::size_t kContainers = 3;  // mp4, mkv, webm, in the enumeration's order
constexpr std::optional<int> kNoFit = std::nullopt;

// Which video families each container takes (SDR; an HDR row takes every family in MP4).
constexpr std::array<std::array<bool, kContainers>, 7> kVideoFits{{
    //  mp4    mkv   webm
    {true, true, false},   // H.264
    {true, true, false},   // HEVC
    {true, true, true},    // AV1
    {true, true, true},    // VP9
    {false, true, true},   // VP8
    {false, true, false},  // other
    {true, true, true},    // missing
}};

// The audio families' positions by container; none where the family does not fit.
constexpr std::array<std::array<std::optional<int>, kContainers>, 9> kAudioPositions{{
    //  mp4    mkv   webm
    {0, 1, kNoFit},       // AAC
    {1, 0, 0},            // Opus
    {kNoFit, 2, 1},       // Vorbis
    {2, 4, kNoFit},       // MP3
    {3, 4, kNoFit},       // AC-3
    {3, 4, kNoFit},       // E-AC-3
    {4, 3, kNoFit},       // FLAC
    {kNoFit, 9, kNoFit},  // other
    {8, 8, 8},            // missing
}};

constexpr double kU64Limit = 18446744073709551616.0;  // 2^64

}  // namespace

bool is_drc(const Format& f) {
  return f.format_id.ends_with("-drc") || (f.format_note && f.format_note->find("DRC") != std::string::npos);
}

bool is_accelerable(const Format& f) {
  return (f.protocol == "http" || f.protocol == "https") && !f.fragmented && f.url.has_value() && !f.has_drm;
}

double audio_bitrate(const Format& f) { return f.abr.value_or(f.tbr.value_or(f.vbr.value_or(0))); }

std::int32_t language_weight(const Format& f) { return f.language_preference.value_or(-1); }

std::uint64_t saturating_bytes(double value) {
  if (!(value > 0)) return 0;
  if (value >= kU64Limit) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::optional<std::uint64_t> stream_size(const Format& f, std::optional<double> duration) {
  if (f.filesize) return f.filesize;
  if (f.filesize_approx) return f.filesize_approx;
  std::optional<double> kbps = f.tbr;
  if (!kbps && f.vbr && f.abr) kbps = *f.vbr + *f.abr;
  if (!kbps) kbps = f.vbr;
  if (!kbps) kbps = f.abr;
  if (!kbps || !(*kbps > 0) || !duration || !(*duration > 0)) return std::nullopt;
  return saturating_bytes(*kbps * 1000 * 0.125 * *duration);
}

std::string size_text(std::uint64_t bytes) {
  if (bytes < 1000) return fmt::format("{} B", bytes);
  constexpr std::array<const char*, 4> kUnits{"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  while (value >= 1000 && unit + 1 < kUnits.size()) {
    value /= 1000;
    ++unit;
  }
  // The decimal is decided on the value itself: 99.95 prints as "100.0".
  return value < 100 ? fmt::format("{:.1f} {}", value, kUnits[unit]) : fmt::format("{:.0f} {}", value, kUnits[unit]);
}

std::string_view container_name(Container c) {
  switch (c) {
    case Container::mp4:
      return "MP4";
    case Container::mkv:
      return "MKV";
    case Container::webm:
      return "WebM";
  }
  return "MP4";
}

bool video_fits(VideoCodecFamily family, Container c, bool hdr) {
  if (hdr && c == Container::mp4) return true;
  return kVideoFits[static_cast<std::size_t>(family)][static_cast<std::size_t>(c)];
}

std::optional<int> audio_position(AudioCodecFamily family, Container c) {
  return kAudioPositions[static_cast<std::size_t>(family)][static_cast<std::size_t>(c)];
}

}  // namespace nuvex::video::choices
