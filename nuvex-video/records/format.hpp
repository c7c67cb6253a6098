/*
 * Holds what is known of one downloadable stream and describes its JSON form, with the stream kind
 * written as a word. Most details are optional, so an unknown value stays distinct from zero or an
 * empty text. The record description pairs each member with its key, and the two lists must be
 * kept in step.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::video::records {

// What one stream of a video carries.
enum class FormatKind { video, audio, muxed, other };

// Found through its argument type, so it has to stay in the same namespace as the enumeration.
constexpr auto json_enum(std::type_identity<FormatKind>) {
  return json::enumeration<FormatKind>(
      "FormatKind", {{FormatKind::video, "video"}, {FormatKind::audio, "audio"}, {FormatKind::muxed, "muxed"}, {FormatKind::other, "other"}});
}

// One downloadable stream of a video as the video tool reports it. Bit rates are kbit/s, sizes
// bytes; `http_headers` is kept sorted by name and written in that order.
struct Format {
  std::string format_id;
  std::string ext;
  // A stream is of the kind "other" until something sets it.
  FormatKind kind = FormatKind::other;
  std::optional<std::string> vcodec;
  std::optional<std::string> acodec;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<double> fps;
  std::optional<double> tbr;
  std::optional<double> vbr;
  std::optional<double> abr;
  std::optional<std::uint32_t> asr;
  std::optional<std::uint32_t> audio_channels;
  std::optional<std::uint64_t> filesize;
  // Kept apart from the exact size, so a reader can tell which of the two it has.
  std::optional<std::uint64_t> filesize_approx;
  std::string protocol;
  std::optional<std::string> url;
  // One value per name, compared byte for byte: "Accept" and "accept" would be two entries.
  std::map<std::string, std::string> http_headers;
  std::optional<std::string> dynamic_range;
  std::optional<std::string> language;
  // Signed, unlike the other whole numbers here, so it can go below zero.
  std::optional<std::int32_t> language_preference;
  std::optional<std::string> format_note;
  std::optional<std::string> container;  // the tool's free-text container name
  bool has_drm = false;
  bool fragmented = false;
  std::optional<std::uint64_t> http_chunk_size;
  std::optional<std::string> cookies;
  // Starts false, so whoever fills the record has to set it for a stream that can be used.
  bool usable = false;
  friend bool operator==(const Format&, const Format&) = default;
};

constexpr auto json_record(std::type_identity<Format>) {
  using json::field;
  using F = Format;
  // Keys are camel case, as in hasDrm for has_drm; a member left out here would still take part in
  // comparison but not in the JSON.
  return json::record<F>(
      "Format", field("formatId", &F::format_id), field("ext", &F::ext), field("kind", &F::kind), field("vcodec", &F::vcodec),
      field("acodec", &F::acodec), field("width", &F::width), field("height", &F::height), field("fps", &F::fps),
      field("tbr", &F::tbr), field("vbr", &F::vbr), field("abr", &F::abr), field("asr", &F::asr),
      field("audioChannels", &F::audio_channels), field("filesize", &F::filesize), field("filesizeApprox", &F::filesize_approx),
      field("protocol", &F::protocol), field("url", &F::url), field("httpHeaders", &F::http_headers),
      field("dynamicRange", &F::dynamic_range), field("language", &F::language),
      field("languagePreference", &F::language_preference), field("formatNote", &F::format_note),
      field("container", &F::container), field("hasDrm", &F::has_drm), field("fragmented", &F::fragmented),
      field("httpChunkSize", &F::http_chunk_size), field("cookies", &F::cookies), field("usable", &F::usable));
}

}  // namespace nuvex::video::records
