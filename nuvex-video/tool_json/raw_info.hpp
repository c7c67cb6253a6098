#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/text_input.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-video/tool_json/field_codecs.hpp"
#include "nuvex-video/tool_json/raw_chapter.hpp"
#include "nuvex-video/tool_json/raw_format.hpp"
#include "nuvex-video/tool_json/raw_subtitle.hpp"
#include "nuvex-video/tool_json/raw_thumbnail.hpp"

// The video tool's info record: what `yt-dlp -J` prints for a page or a playlist, read
// tolerantly. Every key is optional, a key the record does not know is skipped unbuilt, and a
// value of an unexpected kind gives an absent field, an empty list or an empty map. A read of the
// text fails only on malformed JSON, on nesting beyond 127 levels (a skipped value not counted),
// on a known key given twice at the top level, on a top-level value that is no object or list,
// on a list of more than 37 elements, and on text after the record.
namespace nuvex::video::tool_json {

struct RawInfo;

// Language key (as the tool wrote it) to its files, in byte order of the keys.
using SubtitleMap = std::map<std::string, std::vector<RawSubtitle>>;

// An object's members, each key kept: a list value converted as record_list<RawSubtitle>, any
// other value an empty list. Anything but an object: the empty map.
SubtitleMap subtitle_map(json::Value&& v);

// A list's object elements, each read by info_record_from_value; every other element (lists
// included) dropped. Anything but a list: no entries.
std::vector<RawInfo> entry_list(json::Value&& v);
// Appends the element as an entry when it is an object.
void add_entry(std::vector<RawInfo>& out, json::Value&& element);

struct SubtitleMapCodec : RuleCodec<SubtitleMap, &subtitle_map> {
  static json::Status write(json::Output& out, const SubtitleMap& v);
};

struct EntryListCodec : ElementwiseListCodec<RawInfo, &add_entry> {
  static json::Status write(json::Output& out, const std::vector<RawInfo>& v);
};

struct RawInfo {
  std::optional<std::string> type;
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> fulltitle;
  std::optional<std::string> uploader;
  std::optional<std::string> uploader_id;
  std::optional<std::string> channel;
  std::optional<std::string> artist;
  std::vector<std::string> artists;
  std::optional<std::string> album;
  std::optional<std::string> track;
  std::optional<std::string> creator;
  std::vector<std::string> creators;
  std::optional<std::string> playlist_title;
  std::optional<double> playlist_index;
  std::optional<double> duration;
  std::optional<std::string> upload_date;
  std::optional<std::string> description;
  std::optional<std::string> thumbnail;
  std::vector<RawThumbnail> thumbnails;
  std::optional<std::string> webpage_url;
  std::optional<std::string> original_url;
  std::optional<std::string> url;
  std::optional<std::string> extractor;
  std::optional<std::string> extractor_key;
  std::optional<std::string> ie_key;
  std::optional<bool> is_live;
  std::optional<std::string> live_status;
  std::vector<RawChapter> chapters;
  SubtitleMap subtitles;
  SubtitleMap automatic_captions;
  std::vector<RawFormat> formats;
  HeaderMap http_headers;
  std::vector<RawInfo> entries;
  std::optional<std::string> format_id;
  std::optional<std::string> ext;
  std::optional<std::string> protocol;

  bool operator==(const RawInfo&) const = default;
};

constexpr auto json_record(std::type_identity<RawInfo>) {
  using json::field;
  using R = RawInfo;
  return json::record<R>(
      "RawInfo",
      field<LenientTextCodec>("_type", &R::type),
      field<LenientTextCodec>("id", &R::id),
      field<LenientTextCodec>("title", &R::title),
      field<LenientTextCodec>("fulltitle", &R::fulltitle),
      field<LenientTextCodec>("uploader", &R::uploader),
      field<LenientTextCodec>("uploader_id", &R::uploader_id),
      field<LenientTextCodec>("channel", &R::channel),
      field<LenientTextCodec>("artist", &R::artist),
      field<TextListCodec>("artists", &R::artists),
      field<LenientTextCodec>("album", &R::album),
      field<LenientTextCodec>("track", &R::track),
      field<LenientTextCodec>("creator", &R::creator),
      field<TextListCodec>("creators", &R::creators),
      field<LenientTextCodec>("playlist_title", &R::playlist_title),
      field<LenientNumberCodec>("playlist_index", &R::playlist_index),
      field<LenientNumberCodec>("duration", &R::duration),
      field<LenientTextCodec>("upload_date", &R::upload_date),
      field<LenientTextCodec>("description", &R::description),
      field<LenientTextCodec>("thumbnail", &R::thumbnail),
      field<RecordListCodec<RawThumbnail>>("thumbnails", &R::thumbnails),
      field<LenientTextCodec>("webpage_url", &R::webpage_url),
      field<LenientTextCodec>("original_url", &R::original_url),
      field<LenientTextCodec>("url", &R::url),
      field<LenientTextCodec>("extractor", &R::extractor),
      field<LenientTextCodec>("extractor_key", &R::extractor_key),
      field<LenientTextCodec>("ie_key", &R::ie_key),
      field<LenientFlagCodec>("is_live", &R::is_live),
      field<LenientTextCodec>("live_status", &R::live_status),
      field<RecordListCodec<RawChapter>>("chapters", &R::chapters),
      field<SubtitleMapCodec>("subtitles", &R::subtitles),
      field<SubtitleMapCodec>("automatic_captions", &R::automatic_captions),
      field<RecordListCodec<RawFormat>>("formats", &R::formats),
      field<HeaderMapCodec>("http_headers", &R::http_headers),
      field<EntryListCodec>("entries", &R::entries),
      field<LenientTextCodec>("format_id", &R::format_id),
      field<LenientTextCodec>("ext", &R::ext),
      field<LenientTextCodec>("protocol", &R::protocol))
      .defaulted();
}

// Reads the text the tool printed: one record, then only white space. The error carries the
// reader's message and position ("duplicate field `id` at line 1 column 15").
json::Result<RawInfo> info_record_from_text(std::string_view text);

// Reads one record at the reader's place, as an object or a list, and leaves the reader behind it.
json::Result<RawInfo> read_info_record(json::TextInput& in);

// Reads a record from a parsed object, which it takes over; never fails (anything but an object
// or a list gives the default record).
RawInfo info_record_from_value(json::Value&& v);

}  // namespace nuvex::video::tool_json
