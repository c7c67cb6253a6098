/*
 * Defines the media download preferences as a plain value struct and describes how it reads and
 * writes as JSON. The `json_enum` and `json_record` functions take an empty type tag, so the
 * description is available without a value of the type. A new preference needs both a member and
 * an entry in the field list; the comparison picks up the member by itself.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

enum class SponsorBlock { off, mark, remove };
// Pairs each enumerator with its JSON text. The text, not the numeric value, is what is written,
// so enumerators may be reordered but not given new texts without affecting saved settings.
constexpr auto json_enum(std::type_identity<SponsorBlock>) {
  return json::enumeration<SponsorBlock>(
      "SponsorBlock", {{SponsorBlock::off, "off"}, {SponsorBlock::mark, "mark"}, {SponsorBlock::remove, "remove"}});
}

// Preferences of downloads from media pages. The choice texts (container, audio format, codec,
// browser) are free text, stored unchanged. `ytdlpPath` and `ffmpegPath` name programs to run:
// an imported file never changes them (see exchange.hpp).
struct Video {
  std::string ytdlp_path;
  std::string ffmpeg_path;
  bool auto_update = true;
  std::uint32_t preferred_height = 1080;  // 0: no limit
  std::string preferred_codec;
  std::string container = "mp4";
  std::string audio_format = "m4a";
  bool embed_subtitles = false;
  std::string subtitle_langs = "en.*";
  bool embed_thumbnail = true;
  bool embed_metadata = true;
  bool embed_chapters = true;
  SponsorBlock sponsorblock = SponsorBlock::off;
  bool accelerate = true;
  std::string cookies_from_browser;
  // Written in yt-dlp's output template syntax: title "Talk", id "abc" and extension "mp4" give
  // `Talk [abc].mp4`.
  std::string file_template = "%(title)s [%(id)s].%(ext)s";
  bool number_playlist_videos = false;
  friend bool operator==(const Video&, const Video&) = default;
};

// The keys are separate from the member names: renaming a member changes nothing in saved JSON,
// while changing a key does.
constexpr auto json_record(std::type_identity<Video>) {
  using json::field;
  using V = Video;
  return json::record<V>("Video", field("ytdlpPath", &V::ytdlp_path), field("ffmpegPath", &V::ffmpeg_path),
                         field("autoUpdate", &V::auto_update), field("preferredHeight", &V::preferred_height),
                         field("preferredCodec", &V::preferred_codec), field("container", &V::container),
                         field("audioFormat", &V::audio_format), field("embedSubtitles", &V::embed_subtitles),
                         field("subtitleLangs", &V::subtitle_langs), field("embedThumbnail", &V::embed_thumbnail),
                         field("embedMetadata", &V::embed_metadata), field("embedChapters", &V::embed_chapters),
                         field("sponsorblock", &V::sponsorblock), field("accelerate", &V::accelerate),
                         field("cookiesFromBrowser", &V::cookies_from_browser),
                         field("fileTemplate", &V::file_template),
                         field("numberPlaylistVideos", &V::number_playlist_videos))
      .defaulted();
}

}  // namespace nuvex::core::settings
