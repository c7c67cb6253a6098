#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-video/tool_json/field_codecs.hpp"

namespace nuvex::video::tool_json {

// A format's transfer hints.
struct RawDownloaderOptions {
  std::optional<double> http_chunk_size;  // bytes per ranged request

  // An object by keys, a list of at most one element; anything else refused
  // ("expected struct RawDownloaderOptions", "expected fewer elements in array").
  static json::Result<RawDownloaderOptions> deserialize(json::Value&& v);
  bool operator==(const RawDownloaderOptions&) const = default;
};

constexpr auto json_record(std::type_identity<RawDownloaderOptions>) {
  using json::field;
  using R = RawDownloaderOptions;
  return json::record<R>("RawDownloaderOptions", field<LenientNumberCodec>("http_chunk_size", &R::http_chunk_size)).defaulted();
}

// One entry of the info record's `formats`: a downloadable variant as the tool describes it.
// Every field is optional and read by the tolerant rules, but two: `fragments` keeps any value
// but null as it is, and `downloader_options` is a record of its own, so a text, number or flag
// there (or a list of two or more) refuses the whole format. Units are as the tool gives them.
struct RawFormat {
  std::optional<std::string> format_id;
  std::optional<std::string> ext;
  std::optional<std::string> vcodec;
  std::optional<std::string> acodec;
  std::optional<std::string> video_ext;
  std::optional<std::string> audio_ext;
  std::optional<std::string> resolution;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> fps;
  std::optional<double> tbr;
  std::optional<double> vbr;
  std::optional<double> abr;
  std::optional<double> asr;
  std::optional<double> audio_channels;
  std::optional<double> filesize;
  std::optional<double> filesize_approx;
  std::optional<std::string> protocol;
  std::optional<std::string> url;
  std::optional<std::string> manifest_url;
  HeaderMap http_headers;
  std::optional<std::string> dynamic_range;
  std::optional<std::string> language;
  std::optional<double> language_preference;
  std::optional<std::string> format_note;
  std::optional<std::string> container;
  std::optional<bool> has_drm;
  std::optional<json::Value> fragments;
  std::optional<std::string> fragment_base_url;
  std::optional<RawDownloaderOptions> downloader_options;
  std::optional<std::string> cookies;

  // An object by keys, a list by position (at most 31 elements); anything else refused.
  static json::Result<RawFormat> deserialize(json::Value&& v);
  bool operator==(const RawFormat&) const = default;
};

constexpr auto json_record(std::type_identity<RawFormat>) {
  using json::field;
  using R = RawFormat;
  return json::record<R>("RawFormat", field<LenientTextCodec>("format_id", &R::format_id),
                                field<LenientTextCodec>("ext", &R::ext),
                                field<LenientTextCodec>("vcodec", &R::vcodec),
                                field<LenientTextCodec>("acodec", &R::acodec),
                                field<LenientTextCodec>("video_ext", &R::video_ext),
                                field<LenientTextCodec>("audio_ext", &R::audio_ext),
                                field<LenientTextCodec>("resolution", &R::resolution),
                                field<LenientNumberCodec>("width", &R::width),
                                field<LenientNumberCodec>("height", &R::height),
                                field<LenientNumberCodec>("fps", &R::fps),
                                field<LenientNumberCodec>("tbr", &R::tbr),
                                field<LenientNumberCodec>("vbr", &R::vbr),
                                field<LenientNumberCodec>("abr", &R::abr),
                                field<LenientNumberCodec>("asr", &R::asr),
                                field<LenientNumberCodec>("audio_channels", &R::audio_channels),
                                field<LenientNumberCodec>("filesize", &R::filesize),
                                field<LenientNumberCodec>("filesize_approx", &R::filesize_approx),
                                field<LenientTextCodec>("protocol", &R::protocol),
                                field<LenientTextCodec>("url", &R::url),
                                field<LenientTextCodec>("manifest_url", &R::manifest_url),
                                field<HeaderMapCodec>("http_headers", &R::http_headers),
                                field<LenientTextCodec>("dynamic_range", &R::dynamic_range),
                                field<LenientTextCodec>("language", &R::language),
                                field<LenientNumberCodec>("language_preference", &R::language_preference),
                                field<LenientTextCodec>("format_note", &R::format_note),
                                field<LenientTextCodec>("container", &R::container),
                                field<LenientFlagCodec>("has_drm", &R::has_drm),
                                field("fragments", &R::fragments),
                                field<LenientTextCodec>("fragment_base_url", &R::fragment_base_url),
                                field("downloader_options", &R::downloader_options),
                                field<LenientTextCodec>("cookies", &R::cookies))
      .defaulted();
}

}  // namespace nuvex::video::tool_json
