/*
 * Holds the subtitle languages of a video with the files offered for each, and maps both to JSON
 * records. A track owns its formats by value, and its "formats" field builds on the record mapping
 * declared for SubtitleFormat.
 */
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"

namespace nuvex::video::records {

// One downloadable file of a subtitle track.
struct SubtitleFormat {
  std::string ext;
  std::string url;
  std::optional<std::string> protocol;
  friend bool operator==(const SubtitleFormat&, const SubtitleFormat&) = default;
};

constexpr auto json_record(std::type_identity<SubtitleFormat>) {
  using json::field;
  using S = SubtitleFormat;
  return json::record<S>("SubtitleFormat", field("ext", &S::ext), field("url", &S::url), field("protocol", &S::protocol));
}

// One subtitle language of a video; `automatic` marks generated captions.
struct SubtitleTrack {
  std::string lang;
  std::optional<std::string> name;
  bool automatic = false;
  std::vector<SubtitleFormat> formats;
  // Vectors compare element by element, so the same formats listed in another order make two
  // tracks unequal.
  friend bool operator==(const SubtitleTrack&, const SubtitleTrack&) = default;
};

constexpr auto json_record(std::type_identity<SubtitleTrack>) {
  using json::field;
  using S = SubtitleTrack;
  // The JSON key "auto" is a C++ keyword and cannot name a member, so key and member differ here.
  return json::record<S>("SubtitleTrack", field("lang", &S::lang), field("name", &S::name), field("auto", &S::automatic),
                         field("formats", &S::formats));
}

}  // namespace nuvex::video::records
