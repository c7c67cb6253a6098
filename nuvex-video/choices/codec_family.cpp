/*
 * Sorts codec texts into families and turns families back into display names. Both sorting
 * functions lower-case the text and search an ordered pattern table in which the first match wins.
 * The name functions use the family's enumeration value as an index, so the name tables and the
 * enumerations must change together. The settings' preferred codec is read apart from this, by
 * whole words and not by the patterns.
 */
#include "nuvex-video/choices/codec_family.hpp"

#include <array>
#include <utility>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::choices {

namespace {

// A family's prefixes and exact texts, tried in this order on the lower-cased codec text.
template <typename Family>
struct CodecPattern {
  Family family;
  std::string_view text;
  bool prefix;
};

constexpr std::array<CodecPattern<VideoCodecFamily>, 12> kVideoPatterns{{
    {VideoCodecFamily::h264, "avc", true},
    {VideoCodecFamily::h264, "h264", true},
    {VideoCodecFamily::h264, "h.264", false},
    {VideoCodecFamily::hevc, "hev", true},
    {VideoCodecFamily::hevc, "hvc", true},
    {VideoCodecFamily::hevc, "h265", true},
    {VideoCodecFamily::av1, "av01", true},
    {VideoCodecFamily::av1, "av1", false},
    {VideoCodecFamily::vp9, "vp9", true},
    {VideoCodecFamily::vp9, "vp09", true},
    {VideoCodecFamily::vp8, "vp8", true},
    {VideoCodecFamily::vp8, "vp08", true},
}};

// The order matters: the two longer mp3 prefixes must stand before plain "mp4a", which would
// otherwise claim them as AAC. "mp4a.40.2" passes both and comes out as aac, while "mp4a.69" stops
// at mp3.
constexpr std::array<CodecPattern<AudioCodecFamily>, 13> kAudioPatterns{{
    {AudioCodecFamily::mp3, "mp4a.69", true},
    {AudioCodecFamily::mp3, "mp4a.6b", true},
    {AudioCodecFamily::aac, "mp4a", true},
    {AudioCodecFamily::aac, "aac", false},
    {AudioCodecFamily::opus, "opus", true},
    {AudioCodecFamily::vorbis, "vorbis", true},
    {AudioCodecFamily::mp3, "mp3", false},
    {AudioCodecFamily::ac3, "ac-3", false},
    {AudioCodecFamily::ac3, "ac3", false},
    {AudioCodecFamily::eac3, "ec-3", false},
    {AudioCodecFamily::eac3, "eac3", false},
    {AudioCodecFamily::flac, "flac", true},
    {AudioCodecFamily::other, "", true},  // anything else
}};

// `lower` must already be lower-case, since the patterns are compared byte by byte.
template <typename Family, std::size_t N>
Family first_match(const std::array<CodecPattern<Family>, N>& patterns, std::string_view lower, Family otherwise) {
  for (const auto& p : patterns) {
    if (p.prefix ? lower.starts_with(p.text) : lower == p.text) return p.family;
  }
  return otherwise;
}

// Both name tables follow the enumerations' order and stop before `other`.
constexpr std::array<std::string_view, 5> kVideoNames{"H.264", "HEVC", "AV1", "VP9", "VP8"};
constexpr std::array<std::string_view, 7> kAudioNames{"AAC", "Opus", "Vorbis", "MP3", "AC-3", "E-AC-3", "FLAC"};

}  // namespace

VideoCodecFamily video_codec_family(const std::optional<std::string>& codec) {
  if (!codec) return VideoCodecFamily::missing;
  if (codec->size() < 3) return VideoCodecFamily::other;
  return first_match(kVideoPatterns, text::ascii_lower(*codec), VideoCodecFamily::other);
}

AudioCodecFamily audio_codec_family(const std::optional<std::string>& codec) {
  if (!codec) return AudioCodecFamily::missing;
  return first_match(kAudioPatterns, text::ascii_lower(*codec), AudioCodecFamily::other);
}

std::optional<std::string_view> video_family_name(VideoCodecFamily family) {
  const auto i = static_cast<std::size_t>(family);
  // `other` has the value 5, the first one past the five names, so it and `missing` fall through
  // to none.
  if (i < kVideoNames.size()) return kVideoNames[i];
  return std::nullopt;
}

std::optional<std::string_view> audio_family_name(AudioCodecFamily family) {
  const auto i = static_cast<std::size_t>(family);
  if (i < kAudioNames.size()) return kAudioNames[i];
  return std::nullopt;
}

PreferredCodec parse_preferred_codec(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string lower = text::ascii_lower(text::trim(*text));
  // Whole words only: "h.264" and "hevc" give no preference, though video_codec_family recognises
  // both.
  if (lower == "h264") return VideoCodecFamily::h264;
  if (lower == "av1") return VideoCodecFamily::av1;
  if (lower == "vp9") return VideoCodecFamily::vp9;
  return std::nullopt;
}

}  // namespace nuvex::video::choices
