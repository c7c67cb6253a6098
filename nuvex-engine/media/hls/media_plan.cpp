/*
 * Turns a media playlist into an ordered list of init sections and segments with absolute URLs,
 * byte ranges and keys. The parsed playlist drives the main loop, while a separate scan of the raw
 * text finds the key in effect at each map; the two are matched by segment index, so they must
 * come from the same text. The loop carries the current key, the last init section and the next
 * offset per URL from segment to segment. In each round key changes apply first, then the init
 * section is added, then the segment.
 */
#include "nuvex-engine/media/hls/media_plan.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/media/hls/attribute.hpp"
#include "nuvex-engine/media/hls/iv.hpp"
#include "nuvex-engine/media/segment_list.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;

// The key in effect at the EXT-X-MAP written before a segment, as the raw text shows it.
struct InitKey {
  bool has_map = false;
  bool encrypted = false;  // an AES-128 key was in effect at the map
  std::optional<std::string> uri;
  std::optional<std::string> iv;
};

// One entry per segment URI line, in order (the reading does not tell which key applies to a map).
std::vector<InitKey> scan_init_keys(std::string_view text) {
  std::vector<InitKey> keys;
  std::optional<InitKey> scan_key;  // an AES-128 key, when one is in effect
  InitKey pending;
  // The `<=` admits a last line without a newline. After a final newline it gives one empty line,
  // which is ignored.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = text::trim(line);
    if (line.starts_with("#EXT-X-KEY:")) {
      const std::string_view attributes = line.substr(11);
      if (hls_attribute(attributes, "METHOD") == "AES-128") {
        scan_key = InitKey{true, true, hls_attribute(attributes, "URI"), hls_attribute(attributes, "IV")};
      } else {
        // Any other method ends the AES-128 key for the maps that follow.
        scan_key.reset();
      }
    } else if (line.starts_with("#EXT-X-MAP:")) {
      // The key is copied at the map, so a later key line cannot change it: with key A, map, key
      // B, segment, the init section uses A and the segment B.
      pending = scan_key ? *scan_key : InitKey{true, false, std::nullopt, std::nullopt};
    } else if (!line.empty() && !line.starts_with('#')) {
      // The list stops at max_planned_segments + 1 entries, which bounds its memory for a huge
      // text.
      if (keys.size() <= max_planned_segments) keys.push_back(std::move(pending));
      // A map belongs to the next URI line alone, and the moved-from value must be replaced before
      // it is used again.
      pending = InitKey{};
    }
  }
  return keys;
}

std::expected<url::Url, EngineError> resolve(std::string_view uri, const url::Url& base) {
  auto resolved = url::Url::parse(uri, base);
  if (!resolved) return std::unexpected(EngineError::hls(fmt::format("bad URI {}: {}", uri, url::reason(resolved.error()))));
  return std::move(*resolved);
}

std::expected<ByteRange, EngineError> checked_range(std::uint64_t start, std::uint64_t length) {
  // The test is done by subtraction because start + length could wrap around and pass as a small
  // end.
  if (length > UINT64_MAX - start) {
    return std::unexpected(EngineError::hls(fmt::format("byte range {}@{} ends past the largest offset", length, start)));
  }
  return ByteRange{start, start + length};
}

// The key in effect for the segments: its URL and either a fixed IV or one derived from each
// segment's sequence number.
struct CurrentKey {
  std::string url;
  std::optional<Iv> iv;
};

// An init section means fragmented MP4, whatever the path says. Otherwise the lowercased path
// decides, with "ts" for anything but ".aac" and ".mp3".
std::string extension_for(bool has_init, bool audio, const std::string& first_path) {
  if (has_init) return audio ? "m4a" : "mp4";
  const std::string path = text::ascii_lower(first_path);
  if (path.ends_with(".aac")) return "aac";
  if (path.ends_with(".mp3")) return "mp3";
  return "ts";
}

}  // namespace

std::expected<HlsMediaPlaylist, EngineError> parse_hls_media_playlist(std::string_view text) {
  auto playlist = read_hls_playlist(text);
  if (!playlist) return std::unexpected(EngineError::hls("invalid playlist"));
  auto* media = std::get_if<HlsMediaPlaylist>(&*playlist);
  if (!media) return std::unexpected(EngineError::hls("nested master playlist"));
  return std::move(*media);
}

std::expected<TrackPlan, EngineError> plan_hls_media_playlist(std::string label, bool audio, std::string_view text,
                                                             const HlsMediaPlaylist& playlist,
                                                             const url::Url& playlist_url) {
  if (!playlist.end_list) return std::unexpected(EngineError::unsupported("live HLS streams (no EXT-X-ENDLIST)"));
  const std::vector<InitKey> init_keys = scan_init_keys(text);

  SegmentList items;
  // The extra place is for the usual single init section.
  items.reserve(playlist.segments.size() + 1);
  std::optional<CurrentKey> key;
  std::optional<std::pair<std::string, std::optional<ByteRange>>> last_init;
  std::unordered_map<std::string, std::uint64_t> next_offset;
  // The playlist's own path serves while there are no items; the first item planned replaces it.
  std::string first_path = playlist_url.pathname();
  bool has_init = false;

  for (std::size_t i = 0; i < playlist.segments.size(); ++i) {
    const HlsSegment& segment = playlist.segments[i];
    const std::uint64_t sequence = playlist.media_sequence + i;  // wraps like the sequence numbers do

    for (const HlsUnknownTag& tag : segment.unknown_tags) {
      // A key line that the reader left among the unknown tags can still end encryption. This
      // comes before the parsed key, so a key on the same segment takes effect afterwards.
      if (tag.name == "EXT-X-KEY" && text::ascii_upper(tag.text).find("METHOD=NONE") != std::string::npos) key.reset();
    }
    // A segment without a key tag keeps the key of the segments before it.
    if (segment.key) {
      const HlsKeyTag& tag = *segment.key;
      if (tag.method == "NONE") {
        key.reset();
      } else if (tag.method == "SAMPLE-AES") {
        return std::unexpected(EngineError::unsupported("SAMPLE-AES encrypted HLS (DRM)"));
      } else if (tag.method != "AES-128") {
        return std::unexpected(EngineError::unsupported("HLS encryption method " + tag.method));
      } else {
        if (!tag.uri) return std::unexpected(EngineError::hls("AES-128 key without URI"));
        auto key_url = resolve(*tag.uri, playlist_url);
        if (!key_url) return std::unexpected(key_url.error());
        auto iv = parse_hls_iv(tag.iv);
        if (!iv) return std::unexpected(iv.error());
        // The IV may be empty here; it is then derived anew for each segment, not fixed at the
        // key.
        key = CurrentKey{key_url->href(), *iv};
      }
    }

    if (segment.map) {
      auto map_url = resolve(segment.map->uri, playlist_url);
      if (!map_url) return std::unexpected(map_url.error());
      std::optional<ByteRange> range;
      if (const auto& r = segment.map->byte_range) {
        // A map range without an offset starts at 0 and, unlike a segment range, does not continue
        // an earlier one.
        auto checked = checked_range(r->offset.value_or(0), r->length);
        if (!checked) return std::unexpected(checked.error());
        range = *checked;
      }
      std::string map_href = map_url->href();
      // URL and range are compared together, so two ranges of one file are two init sections. Just
      // the latest is remembered: maps A, A, B, A plan A, B, A.
      if (!last_init || last_init->first != map_href || last_init->second != range) {
        PlannedSegment init{range, map_href, std::nullopt};
        const InitKey entry = i < init_keys.size() ? init_keys[i] : InitKey{};
        if (entry.encrypted) {
          if (!entry.uri) return std::unexpected(EngineError::hls("AES-128 key without URI"));
          auto key_url = resolve(*entry.uri, playlist_url);
          if (!key_url) return std::unexpected(key_url.error());
          auto iv = parse_hls_iv(entry.iv);
          if (!iv) return std::unexpected(iv.error());
          // Without an IV of its own, the init section takes the one derived from the sequence
          // number of the segment it precedes.
          init.key = SegmentKey{key_url->href(), iv->value_or(sequence_iv(sequence))};
        }
        if (items.size() == 0) first_path = map_url->pathname();
        if (auto added = items.append(std::move(init)); !added) return std::unexpected(added.error());
        last_init.emplace(std::move(map_href), range);
        has_init = true;
      }
    }

    auto segment_url = resolve(segment.uri, playlist_url);
    if (!segment_url) return std::unexpected(segment_url.error());
    PlannedSegment item{std::nullopt, segment_url->href(), std::nullopt};
    if (const auto& r = segment.byte_range) {
      std::uint64_t start = 0;
      if (r->offset) {
        // An explicit offset wins; otherwise the range continues where the last one of the same
        // URL ended, or starts at 0. Lengths 1000 and 500 without offsets give 0 to 1000 and 1000
        // to 1500, ends excluded.
        start = *r->offset;
      } else if (const auto found = next_offset.find(item.url); found != next_offset.end()) {
        start = found->second;
      }
      auto checked = checked_range(start, r->length);
      if (!checked) return std::unexpected(checked.error());
      item.range = *checked;
      // Explicit ranges are recorded too, so a later one without an offset follows them.
      next_offset[item.url] = checked->end;
    }
    // With a media sequence of 7, the third segment has sequence number 9, and its IV comes from
    // that unless the key states one.
    if (key) item.key = SegmentKey{key->url, key->iv.value_or(sequence_iv(sequence))};
    if (items.size() == 0) first_path = segment_url->pathname();
    // The list can refuse an item, and its error then ends the whole plan; no partial track is
    // returned.
    if (auto added = items.append(std::move(item)); !added) return std::unexpected(added.error());
  }

  std::string extension = extension_for(has_init, audio, first_path);
  return TrackPlan{std::move(label), std::move(items).take(), std::move(extension)};
}

}  // namespace nuvex::engine::media
