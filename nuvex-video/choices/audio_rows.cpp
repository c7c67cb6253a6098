/*
 * Picks the audio streams of a video and builds the list of audio downloads offered for it. One
 * general source is chosen first; the M4A and Opus rows use a stream already in that codec when
 * there is one and otherwise convert the general source, as MP3 and FLAC do. The rows hold
 * pointers into the video's formats and are turned into choices before the function returns.
 */
#include "nuvex-video/choices/audio_rows.hpp"

#include <optional>
#include <string>
#include <tuple>

#include "nuvex-video/choices/detail/best_of.hpp"
#include "nuvex-video/choices/stream_measures.hpp"

namespace nuvex::video::choices {

namespace {

using records::AudioFormat;
using records::ChoiceKind;
using records::FormatKind;

bool usable_audio(const Format& f) { return f.usable && f.kind == FormatKind::audio; }

bool known_audio_family(AudioCodecFamily family) { return family != AudioCodecFamily::other && family != AudioCodecFamily::missing; }

// One audio row: its fixed texts, and the stream it is made from.
struct AudioRow {
  const char* id;
  std::string label;
  AudioFormat format;
  const char* extension;
  std::optional<std::uint32_t> bitrate_kbps;
  std::optional<std::uint64_t> est_size;
  // Points into the caller's format list, so a row must not outlive that list.
  const Format* stream;
};

// Bytes per second of the video's duration, when it has one.
std::optional<std::uint64_t> fixed_rate_size(double bytes_per_second, std::optional<double> duration) {
  // For example, 40000 bytes per second over 60 seconds gives 2400000 bytes; with no duration
  // there is no estimate.
  if (!duration) return std::nullopt;
  return saturating_bytes(bytes_per_second * *duration);
}

Choice audio_choice(const AudioRow& row) {
  const Format& source = *row.stream;
  Choice c;
  c.id = row.id;
  c.kind = ChoiceKind::audio;
  c.label = row.label;
  c.sub_label = row.extension;
  if (row.est_size) c.sub_label += " · ~" + size_text(*row.est_size);
  // This names the codec of the source stream, not of the result, so an MP3 row made from Opus
  // shows Opus here.
  if (auto name = audio_family_name(audio_codec_family(source.acodec))) c.acodec = std::string(*name);
  c.est_size = row.est_size;
  // The id goes into the audio field for an audio-only stream and into the general one for a muxed
  // stream.
  if (source.kind == FormatKind::audio) {
    c.audio_format_id = source.format_id;
  } else {
    c.format_id = source.format_id;
  }
  c.container = Container::mp4;
  c.audio_format = row.format;
  c.audio_bitrate_kbps = row.bitrate_kbps;
  c.accelerable = is_accelerable(source);
  return c;
}

}  // namespace

const Format* audio_partner_for(const std::vector<Format>& formats, Container container) {
  return detail::best_of(
      formats, [&](const Format& f) { return usable_audio(f) && audio_fits(audio_codec_family(f.acodec), container); },
      [&](const Format& f) {
        // Tuples compare from left to right, so bitrate counts only between streams equal in
        // everything before it.
        return std::tuple(language_weight(f), !is_drc(f), -*audio_position(audio_codec_family(f.acodec), container),
                          is_accelerable(f), audio_bitrate(f));
      });
}

const Format* best_audio_of_family(const std::vector<Format>& formats, AudioCodecFamily family) {
  return detail::best_of(
      formats, [&](const Format& f) { return usable_audio(f) && audio_codec_family(f.acodec) == family; },
      [](const Format& f) { return std::tuple(language_weight(f), !is_drc(f), is_accelerable(f), audio_bitrate(f)); });
}

// Any usable audio-only stream wins over a muxed one, whatever their bitrates. Muxed streams are
// the fallback, ranked by audio bitrate alone, and the result is null when neither kind exists.
const Format* audio_source(const std::vector<Format>& formats) {
  if (const Format* audio = detail::best_of(formats, usable_audio, [](const Format& f) {
        return std::tuple(language_weight(f), !is_drc(f), known_audio_family(audio_codec_family(f.acodec)), is_accelerable(f),
                          audio_bitrate(f));
      })) {
    return audio;
  }
  return detail::best_of(
      formats, [](const Format& f) { return f.usable && f.kind == FormatKind::muxed; },
      [](const Format& f) { return audio_bitrate(f); });
}

std::vector<Choice> audio_choices(const VideoInfo& video) {
  const Format* source = audio_source(video.formats);
  if (source == nullptr) return {};
  const std::optional<double> duration = video.duration;
  std::vector<AudioRow> rows;
  // The rate is the bitrate in bytes: 320 kbps / 8 = 40000 per second. In the same way 256 kbps
  // gives 32000 and 160 kbps gives 20000 below.
  rows.push_back({"a-mp3", "Audio · MP3 320 kbps", AudioFormat::mp3, "mp3", 320, fixed_rate_size(40000, duration), source});
  // An original AAC stream keeps its own size and gets no target bitrate, as nothing is converted
  // to one.
  if (const Format* aac = best_audio_of_family(video.formats, AudioCodecFamily::aac)) {
    rows.push_back({"a-m4a", "Audio · M4A (original AAC)", AudioFormat::m4a, "m4a", std::nullopt, stream_size(*aac, duration), aac});
  } else {
    rows.push_back({"a-m4a", "Audio · M4A (AAC 256 kbps)", AudioFormat::m4a, "m4a", 256, fixed_rate_size(32000, duration), source});
  }
  if (const Format* opus = best_audio_of_family(video.formats, AudioCodecFamily::opus)) {
    rows.push_back({"a-opus", "Audio · Opus (original)", AudioFormat::opus, "opus", std::nullopt, stream_size(*opus, duration), opus});
  } else {
    rows.push_back({"a-opus", "Audio · Opus (160 kbps)", AudioFormat::opus, "opus", 160, fixed_rate_size(20000, duration), source});
  }
  // FLAC's size depends on the sound itself, so there is no estimate and the sub-label shows the
  // extension alone.
  rows.push_back({"a-flac", "Audio · FLAC (lossless container)", AudioFormat::flac, "flac", std::nullopt, std::nullopt, source});
  std::vector<Choice> out;
  out.reserve(rows.size());
  for (const AudioRow& row : rows) out.push_back(audio_choice(row));
  return out;
}

}  // namespace nuvex::video::choices
