/*
 * Holds a playlist and its videos and describes the JSON form of both. The playlist owns its
 * entries by value, and its description reaches theirs through the entry's own json_record
 * overload, so a change to the entry's keys also changes the playlist's JSON.
 */
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"

namespace nuvex::video::records {

// One video of a playlist.
struct PlaylistEntry {
  std::optional<std::string> id;
  // The one entry field that is not optional; an entry without an address holds an empty text, not
  // an absent one.
  std::string url;
  std::optional<std::string> title;
  std::optional<double> duration;  // seconds
  std::optional<std::string> thumbnail;
  std::optional<std::string> uploader;
  friend bool operator==(const PlaylistEntry&, const PlaylistEntry&) = default;
};

constexpr auto json_record(std::type_identity<PlaylistEntry>) {
  using json::field;
  using E = PlaylistEntry;
  return json::record<E>("PlaylistEntry", field("id", &E::id), field("url", &E::url), field("title", &E::title),
                         field("duration", &E::duration), field("thumbnail", &E::thumbnail), field("uploader", &E::uploader));
}

// What the probe learned about a playlist: its entries in playlist order.
struct PlaylistInfo {
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> uploader;
  std::optional<std::string> webpage_url;
  std::optional<std::string> extractor;
  // An empty list is a valid value, and comparison takes the order of the entries into account.
  std::vector<PlaylistEntry> entries;
  friend bool operator==(const PlaylistInfo&, const PlaylistInfo&) = default;
};

constexpr auto json_record(std::type_identity<PlaylistInfo>) {
  using json::field;
  using P = PlaylistInfo;
  // Here webpage_url is written as webpageUrl.
  return json::record<P>("PlaylistInfo", field("id", &P::id), field("title", &P::title), field("uploader", &P::uploader),
                         field("webpageUrl", &P::webpage_url), field("extractor", &P::extractor), field("entries", &P::entries));
}

}  // namespace nuvex::video::records
