#include "nuvex-video/probe/subtitle_tracks.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::probe {

bool subtitle_lang_matches(std::string_view pattern, std::string_view lang) {
  pattern = text::trim(pattern);
  if (pattern.empty() || pattern.front() == '-') return false;
  if (pattern == "all") return true;
  if (pattern.ends_with(".*")) return lang.starts_with(pattern.substr(0, pattern.size() - 2));
  if (text::ascii_iequal(pattern, lang)) return true;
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
      if (picked.size() >= limit) return picked;
      if (track.automatic && text::ascii_iequal(track.lang, wanted)) picked.emplace_back(track);
    }
  }
  return picked;
}

}  // namespace nuvex::video::probe
