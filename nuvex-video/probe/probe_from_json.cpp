#include "nuvex-video/probe/probe_from_json.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "nuvex-video/choices/format_choices.hpp"
#include "nuvex-video/probe/format_from_raw.hpp"
#include "nuvex-video/probe/media_selectors.hpp"

namespace nuvex::video::probe {

namespace {

using records::PlaylistInfo;
using records::SubtitleTrack;
using records::VideoInfo;
using tool_json::RawInfo;

template <typename T>
std::optional<T> first_of(std::optional<T>&& a, std::optional<T>&& b) {
  return a ? std::move(a) : std::move(b);
}

// The joined names of a list, each trimmed; none when nothing is left.
std::optional<std::string> joined_names(const std::vector<std::string>& names) {
  const std::vector<std::string> kept = trimmed_texts(names);
  if (kept.empty()) return std::nullopt;
  std::string out;
  for (const std::string& name : kept) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// The thumbnail with an address of the highest preference, then width (absent counts as 0); the
// later of equals.
std::optional<std::string> best_thumbnail(std::vector<tool_json::RawThumbnail>& thumbnails) {
  tool_json::RawThumbnail* best = nullptr;
  for (tool_json::RawThumbnail& t : thumbnails) {
    if (!t.url) continue;
    const auto rank = [](const tool_json::RawThumbnail& x) { return std::tuple(x.preference.value_or(0), x.width.value_or(0)); };
    if (best == nullptr || rank(t) >= rank(*best)) best = &t;
  }
  if (best == nullptr) return std::nullopt;
  return std::move(best->url);
}

// A playlist's position: finite and not negative, rounded half away from zero, at most 2^32 - 1;
// 0 counts as none.
std::optional<std::uint32_t> playlist_position(std::optional<double> v) {
  if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
  const double r = std::min(std::round(*v), 4294967295.0);
  if (r == 0) return std::nullopt;
  return static_cast<std::uint32_t>(r);
}

bool is_live_now(const RawInfo& raw) {
  if (raw.is_live == true) return true;
  return raw.live_status == "is_live" || raw.live_status == "is_upcoming";
}

void add_tracks(std::vector<SubtitleTrack>& out, tool_json::SubtitleMap& languages, bool automatic) {
  for (auto& [lang, files] : languages) {
    if (lang == "rechat" || lang == "live_chat") continue;
    SubtitleTrack track;
    const auto named = std::find_if(files.begin(), files.end(), [](const tool_json::RawSubtitle& s) { return s.name.has_value(); });
    if (named != files.end()) track.name = named->name;
    for (tool_json::RawSubtitle& file : files) {
      if (auto f = subtitle_format_from_raw(std::move(file))) track.formats.push_back(std::move(*f));
    }
    if (track.formats.empty()) continue;
    track.lang = lang;
    track.automatic = automatic;
    out.push_back(std::move(track));
  }
}

// A page without a stream list: the top level is the one stream.
tool_json::RawFormat top_level_stream(RawInfo& raw) {
  tool_json::RawFormat f;
  f.format_id = raw.format_id ? std::move(raw.format_id) : std::optional<std::string>("0");
  f.ext = std::move(raw.ext);
  f.protocol = std::move(raw.protocol);
  f.url = std::move(raw.url);
  f.http_headers = raw.http_headers;
  return f;
}

bool has_only_protected_streams(const std::vector<records::Format>& formats) {
  const auto listed = listed_formats(formats);
  return !listed.empty() && std::all_of(listed.begin(), listed.end(), [](const records::Format& f) { return f.has_drm; });
}

VideoInfo video_from_raw(RawInfo raw) {
  VideoInfo v;
  v.id = raw.id.value_or("");
  v.title = raw.title ? std::move(*raw.title) : raw.fulltitle ? std::move(*raw.fulltitle) : v.id;
  v.uploader = raw.uploader ? raw.uploader : raw.channel;
  v.channel = std::move(raw.channel);
  v.duration = raw.duration;
  v.upload_date = std::move(raw.upload_date);
  v.description = std::move(raw.description);
  v.thumbnail = raw.thumbnail ? std::move(raw.thumbnail) : best_thumbnail(raw.thumbnails);
  v.webpage_url = first_of(std::move(raw.webpage_url), std::move(raw.original_url)).value_or("");
  v.extractor = raw.extractor ? *raw.extractor : raw.extractor_key.value_or("");
  v.extractor_key = std::move(raw.extractor_key);
  v.is_live = is_live_now(raw);
  v.live_status = std::move(raw.live_status);
  v.chapters = chapters_from_raw(raw.chapters, raw.duration);
  add_tracks(v.subtitles, raw.subtitles, false);
  add_tracks(v.subtitles, raw.automatic_captions, true);
  if (raw.formats.empty() && raw.url) raw.formats.push_back(top_level_stream(raw));
  v.formats.reserve(raw.formats.size());
  for (tool_json::RawFormat& f : raw.formats) v.formats.push_back(format_from_raw(std::move(f)));
  v.has_drm = has_only_protected_streams(v.formats);
  v.uploader_id = std::move(raw.uploader_id);
  v.artist = raw.artist ? std::move(raw.artist) : joined_names(raw.artists);
  v.album = std::move(raw.album);
  v.track = std::move(raw.track);
  v.creator = raw.creator ? std::move(raw.creator) : joined_names(raw.creators);
  v.playlist_title = std::move(raw.playlist_title);
  v.playlist_index = playlist_position(raw.playlist_index);
  v.choices = choices::format_choices(v, records::Container::mp4, std::nullopt);
  return v;
}

PlaylistInfo playlist_from_raw(RawInfo raw) {
  PlaylistInfo p;
  p.id = std::move(raw.id);
  p.title = std::move(raw.title);
  p.uploader = first_of(std::move(raw.uploader), std::move(raw.channel));
  p.webpage_url = first_of(std::move(raw.webpage_url), std::move(raw.original_url));
  p.extractor = std::move(raw.extractor);
  for (RawInfo& entry : raw.entries) {
    if (auto e = playlist_entry_from_raw(std::move(entry))) p.entries.push_back(std::move(*e));
  }
  return p;
}

}  // namespace

records::Probe probe_from_raw(RawInfo raw) {
  if (raw.type == "playlist" || raw.type == "multi_video") return playlist_from_raw(std::move(raw));
  return video_from_raw(std::move(raw));
}

std::expected<records::Probe, errors::VideoError> probe_from_ytdlp_json(std::string_view text) {
  auto raw = tool_json::info_record_from_text(text);
  if (!raw) return std::unexpected(errors::VideoError::Json{raw.error().message()});
  return probe_from_raw(std::move(*raw));
}

std::optional<records::PlaylistEntry> playlist_entry_from_raw(RawInfo raw) {
  auto url = first_of(first_of(std::move(raw.url), std::move(raw.webpage_url)), std::move(raw.original_url));
  if (!url) return std::nullopt;
  records::PlaylistEntry e;
  e.url = std::move(*url);
  e.id = std::move(raw.id);
  e.title = std::move(raw.title);
  e.duration = raw.duration;
  e.uploader = first_of(std::move(raw.uploader), std::move(raw.channel));
  if (!raw.thumbnails.empty() && raw.thumbnails.back().url) {
    e.thumbnail = std::move(raw.thumbnails.back().url);
  } else {
    e.thumbnail = std::move(raw.thumbnail);
  }
  return e;
}

std::optional<records::SubtitleFormat> subtitle_format_from_raw(tool_json::RawSubtitle raw) {
  if (!raw.url) return std::nullopt;
  return records::SubtitleFormat{std::move(raw.ext).value_or("vtt"), std::move(*raw.url), std::move(raw.protocol)};
}

}  // namespace nuvex::video::probe
