/*
 * Builds a format record from the tool's raw JSON fields: it settles the protocol first, derives
 * the kind from protocol, codecs and hints, then filters the numbers and moves the texts over. The
 * flags for fragments, DRM and usability come last, since they rest on the protocol and kind
 * already found.
 */
#include "nuvex-video/probe/format_from_raw.hpp"

#include <array>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "nuvex-video/probe/detail/stream_numbers.hpp"

namespace nuvex::video::probe {

namespace {

using records::FormatKind;

constexpr std::array<std::string_view, 4> kPictureExtensions{"jpg", "png", "webp", "mhtml"};
constexpr std::array<std::string_view, 8> kAudioExtensions{"m4a", "mp3", "ogg", "aac", "wav", "opus", "flac", "weba"};

template <std::size_t N>
bool one_of(const std::optional<std::string>& text, const std::array<std::string_view, N>& texts) {
  return text && std::find(texts.begin(), texts.end(), *text) != texts.end();
}

// A missing text is not "none": "none" says there is no such stream, while a missing codec is
// merely unknown and leaves kind_of to look at hints.
bool is_none(const std::optional<std::string>& text) { return text == "none"; }

std::string guessed_protocol(const std::optional<std::string>& url) {
  if (!url) return "https";
  if (url->find(".m3u8") != std::string::npos) return "m3u8_native";
  if (url->starts_with("https:")) return "https";
  if (url->starts_with("http:")) return "http";
  return "https";
}

FormatKind kind_of(const tool_json::RawFormat& raw, const std::string& protocol) {
  if (protocol == "mhtml" || one_of(raw.ext, kPictureExtensions)) return FormatKind::other;
  if (is_none(raw.vcodec)) return is_none(raw.acodec) ? FormatKind::other : FormatKind::audio;
  if (is_none(raw.acodec)) return FormatKind::video;
  // From here on neither codec is "none", so hints count only where one is missing.
  const bool audio_hint = raw.resolution == "audio only" || is_none(raw.video_ext);
  // With the video codec unknown, "m4a" gives audio, while "mp4" without a hint gives muxed.
  if (!raw.vcodec) return audio_hint || one_of(raw.ext, kAudioExtensions) ? FormatKind::audio : FormatKind::muxed;
  if (raw.acodec) return FormatKind::muxed;
  // The video codec is named but the audio codec is missing; an audio hint outweighs the named
  // codec.
  if (audio_hint) return FormatKind::audio;
  return is_none(raw.audio_ext) ? FormatKind::video : FormatKind::muxed;
}

std::optional<std::string> unless_none(std::optional<std::string>&& codec) {
  // An empty codec in the record can thus mean "no stream" or "not reported"; the kind keeps them
  // apart.
  if (is_none(codec)) return std::nullopt;
  return std::move(codec);
}

}  // namespace

records::Format format_from_raw(tool_json::RawFormat raw) {
  records::Format f;
  f.protocol = raw.protocol ? std::move(*raw.protocol) : guessed_protocol(raw.url);
  f.format_id = std::move(raw.format_id).value_or("");
  f.ext = raw.ext.value_or("");
  // Must run before the codecs are moved out below, because it reads their text.
  f.kind = kind_of(raw, f.protocol);
  f.vcodec = unless_none(std::move(raw.vcodec));
  f.acodec = unless_none(std::move(raw.acodec));
  f.width = detail::whole_count(raw.width);
  f.height = detail::whole_count(raw.height);
  f.asr = detail::whole_count(raw.asr);
  f.audio_channels = detail::whole_count(raw.audio_channels);
  f.fps = detail::positive_rate(raw.fps);
  f.tbr = detail::positive_rate(raw.tbr);
  f.vbr = detail::positive_rate(raw.vbr);
  f.abr = detail::positive_rate(raw.abr);
  f.filesize = detail::byte_count(raw.filesize);
  f.filesize_approx = detail::byte_count(raw.filesize_approx);
  if (raw.downloader_options) f.http_chunk_size = detail::byte_count(raw.downloader_options->http_chunk_size);
  f.language_preference = detail::truncated_int32(raw.language_preference);
  f.http_headers = std::move(raw.http_headers);
  f.dynamic_range = std::move(raw.dynamic_range);
  f.language = std::move(raw.language);
  f.format_note = std::move(raw.format_note);
  f.container = std::move(raw.container);
  f.cookies = std::move(raw.cookies);
  // A JSON null counts as no fragment list. A protocol such as "m3u8_native" is enough by itself
  // to make the format fragmented.
  f.fragmented = (raw.fragments && !raw.fragments->is_null()) || raw.fragment_base_url.has_value() ||
                 (f.protocol != "http" && f.protocol != "https");
  // A missing value counts as no DRM.
  f.has_drm = raw.has_drm == true;
  // A manifest address alone is enough, so a usable format may have an empty `url`.
  f.usable = !f.has_drm && f.kind != FormatKind::other && (raw.url.has_value() || raw.manifest_url.has_value());
  f.url = std::move(raw.url);
  return f;
}

}  // namespace nuvex::video::probe
