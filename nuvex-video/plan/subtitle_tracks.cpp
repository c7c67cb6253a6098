/*
 * Chooses subtitle tracks for the requested language patterns, and then one downloadable file
 * within a track. Each pattern first looks among the tracks made by people and turns to automatic
 * captions only when that finds nothing. The results refer to the caller's tracks and copy none,
 * so the track list must outlive them.
 */
#include "nuvex-video/plan/subtitle_tracks.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::plan {

bool subtitle_lang_matches(std::string_view pattern, std::string_view lang) {
  pattern = text::trim(pattern);
  if (pattern.empty() || pattern.front() == '-') return false;
  if (pattern == "all") return true;
  // This must come before the plain comparison, which would take ".*" as part of the language
  // name.
  if (pattern.ends_with(".*")) return lang.starts_with(pattern.substr(0, pattern.size() - 2));
  if (text::ascii_iequal(pattern, lang)) return true;
  // The added hyphen makes "en" pick "en-GB" but not "eng".
  return text::ascii_lower(lang).starts_with(text::ascii_lower(pattern) + "-");
}

TrackRefs manual_tracks_matching(const std::vector<records::SubtitleTrack>& tracks, std::string_view request) {
  TrackRefs picked;
  for (const auto& track : tracks) {
    if (!track.automatic && subtitle_lang_matches(request, track.lang)) picked.emplace_back(track);
  }
  return picked;
}

TrackRefs auto_track_for(const std::vector<records::SubtitleTrack>& tracks, std::string_view first,
                         std::string_view second, std::size_t limit) {
  TrackRefs picked;
  for (const std::string_view wanted : {first, second}) {
    for (const auto& track : tracks) {
      // Testing before each pick makes a limit of 0 return an empty list.
      if (picked.size() >= limit) return picked;
      if (track.automatic && text::ascii_iequal(track.lang, wanted)) picked.emplace_back(track);
    }
  }
  return picked;
}

TrackRefs select_subtitle_tracks(const std::vector<records::SubtitleTrack>& tracks,
                                 const std::vector<std::string>& patterns, bool auto_subtitles) {
  TrackRefs chosen;
  // Overlapping patterns such as "en" and "en.*" pick the same track twice; the first pick keeps
  // its place.
  const auto take = [&](const records::SubtitleTrack& track) {
    for (const records::SubtitleTrack& taken : chosen) {
      if (taken.lang == track.lang && taken.automatic == track.automatic) return;
    }
    chosen.emplace_back(track);
  };
  for (const std::string& pattern : patterns) {
    TrackRefs matches = manual_tracks_matching(tracks, pattern);
    if (matches.empty() && auto_subtitles && pattern != "all") {
      std::string_view base = pattern;
      while (base.ends_with(".*")) base.remove_suffix(2);
      const std::string lower = text::ascii_lower(base);
      // The joined "-orig" string is a temporary that lives until the call ends, and the returned
      // references point at tracks, not at it.
      matches = auto_track_for(tracks, lower, lower + "-orig", 1);
    }
    for (const records::SubtitleTrack& track : matches) take(track);
  }
  return chosen;
}

const records::SubtitleFormat* pick_subtitle_format(const records::SubtitleTrack& track) {
  // Extensions form the outer loop, so a track listing ass before srt still yields srt.
  for (const std::string_view ext : {"vtt", "srt", "ass"}) {
    for (const records::SubtitleFormat& format : track.formats) {
      if (format.ext != ext) continue;
      if (!format.url.starts_with("http://") && !format.url.starts_with("https://")) continue;
      if (format.protocol && format.protocol->find("m3u8") != std::string::npos) continue;
      if (format.url.find(".m3u8") != std::string::npos) continue;
      return &format;
    }
  }
  return nullptr;
}

}  // namespace nuvex::video::plan
