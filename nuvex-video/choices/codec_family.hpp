#pragma once

#include <optional>
#include <string>
#include <string_view>

// The codec families the quality choices rank streams by, and the user's preferred codec.
namespace nuvex::video::choices {

// The family of a stream's `vcodec`, in rank order of the enumeration.
enum class VideoCodecFamily { h264, hevc, av1, vp9, vp8, other, missing };

// The family of a stream's `acodec`; `missing` also stands for no audio stream at all.
enum class AudioCodecFamily { aac, opus, vorbis, mp3, ac3, eac3, flac, other, missing };

// None, or the video family the settings prefer (only H.264, AV1 and VP9 come out of them).
using PreferredCodec = std::optional<VideoCodecFamily>;

// The family of a codec text, ASCII case ignored: no text is `missing`.
VideoCodecFamily video_codec_family(const std::optional<std::string>& codec);
AudioCodecFamily audio_codec_family(const std::optional<std::string>& codec);

// "H.264", "HEVC", "AV1", "VP9", "VP8"; none for `other` and `missing`.
std::optional<std::string_view> video_family_name(VideoCodecFamily family);
// "AAC", "Opus", "Vorbis", "MP3", "AC-3", "E-AC-3", "FLAC"; none for `other` and `missing`.
std::optional<std::string_view> audio_family_name(AudioCodecFamily family);

// The settings' preferred-codec text, trimmed and ASCII case ignored: "h264", "av1" or "vp9";
// anything else (an empty text, no text) is no preference.
PreferredCodec parse_preferred_codec(const std::optional<std::string>& text);

}  // namespace nuvex::video::choices
