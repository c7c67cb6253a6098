/*
 * Reads the EBML header and the Segment's head, then walks the Segment's children for Info, Tracks
 * and Cues, stopping at the first Cluster at the latest. Info gives the tick length and duration,
 * and header, Info and Tracks are copied into the init bytes. The Cues are decoded only after the
 * walk, into cluster positions that `cue_ranges` joins into entries. As with MP4, a NeedMore
 * answer means a fresh start with a longer prefix.
 */
#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "nuvex-video/index/detail/big_endian.hpp"
#include "nuvex-video/index/detail/ebml_head.hpp"
#include "nuvex-video/index/detail/readers.hpp"
#include "nuvex-video/index/media_index.hpp"

// The WebM side: the EBML header, the Segment's children up to the first Cluster, the Cues.
namespace nuvex::video::index {
namespace {

using detail::big_endian;
using detail::EbmlHead;

// IDs are written with their length marker, as `read_ebml_head` returns them, so 0x4489 is a
// two-byte ID and 0xBB a one-byte one.
constexpr std::uint32_t kEbmlId = 0x1A45DFA3;
constexpr std::uint32_t kSegmentId = 0x18538067;
constexpr std::uint32_t kClusterId = 0x1F43B675;
constexpr std::uint32_t kInfoId = 0x1549A966;
constexpr std::uint32_t kTracksId = 0x1654AE6B;
constexpr std::uint32_t kCuesId = 0x1C53BB6B;
constexpr std::uint32_t kDurationId = 0x4489;
constexpr std::uint32_t kTimecodeScaleId = 0x2AD7B1;
constexpr std::uint32_t kCuePointId = 0xBB;
constexpr std::uint32_t kCueTimeId = 0xB3;
constexpr std::uint32_t kCueTrackPositionsId = 0xB7;
constexpr std::uint32_t kCueClusterPositionId = 0xF1;

NoIndex webm_failed(std::string_view text) { return NoIndex{std::string(text)}; }

// What the Info element tells.
struct Timing {
  // Nanoseconds per tick; when Info names no scale, a tick is one millisecond.
  std::uint64_t scale = 1000000;
  // Counted in ticks, not seconds, and turned into seconds only once the whole Info has been read,
  // since the scale may follow it.
  std::optional<double> duration;
};

// EBML floats are four or eight bytes long; any other length, zero included, gives none, and the
// duration then counts as unknown.
std::optional<double> ebml_float(std::string_view bytes) {
  if (bytes.size() == 4) return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(big_endian(bytes, 0, 4))));
  if (bytes.size() == 8) return std::bit_cast<double>(big_endian(bytes, 0, 8));
  return std::nullopt;
}

bool read_info(std::string_view payload, Timing& timing) {
  const auto children = ebml_children(payload);
  if (!children) return false;
  for (const EbmlChild& child : *children) {
    if (child.id == kDurationId) {
      timing.duration = ebml_float(child.payload);
    } else if (child.id == kTimecodeScaleId && !child.payload.empty()) {
      const std::uint64_t scale = big_endian(child.payload, 0, child.payload.size());
      // A zero scale would put every cue at time 0, so it is raised to 1.
      timing.scale = scale == 0 ? 1 : scale;
    }
  }
  return true;
}

// The cue points of a Cues payload, sorted by position, one per cluster.
std::variant<std::vector<CuePoint>, NoIndex> read_cues(std::string_view payload, std::uint64_t segment_data) {
  const auto points = ebml_children(payload);
  if (!points) return webm_failed(kBrokenElement);
  std::vector<CuePoint> cues;
  for (const EbmlChild& point : *points) {
    if (point.id != kCuePointId) continue;
    const auto fields = ebml_children(point.payload);
    if (!fields) return webm_failed(kBrokenElement);
    std::optional<std::uint64_t> time;
    std::optional<std::uint64_t> position;
    for (const EbmlChild& field : *fields) {
      // The first time in a cue point wins; an empty payload reads as 0.
      if (field.id == kCueTimeId && !time) {
        time = big_endian(field.payload, 0, field.payload.size());
      } else if (field.id == kCueTrackPositionsId) {
        const auto track = ebml_children(field.payload);
        if (!track) return webm_failed(kBrokenElement);
        // The first cluster position wins, but later track positions are still split above, so a
        // broken one fails the whole index.
        if (position) continue;
        for (const EbmlChild& entry : *track) {
          if (entry.id == kCueClusterPositionId) {
            position = big_endian(entry.payload, 0, entry.payload.size());
            break;
          }
        }
      }
    }
    // A cue point lacking its time or its position is dropped without failing the others.
    if (!time || !position) continue;
    std::uint64_t offset = 0;
    // Cue positions count from the Segment's first payload byte: with `segment_data` 50, position
    // 400 is file offset 450.
    if (!detail::add_checked(segment_data, *position, offset)) return webm_failed(kBrokenWebmIndex);
    cues.push_back(CuePoint{offset, *time});
  }
  // Ordering equal positions by time makes `unique` keep the earliest: (100, 5), (300, 9), (100,
  // 2) become (100, 2), (300, 9). Without the sort, repeats that are not neighbours would survive
  // and ranges could run backwards.
  std::sort(cues.begin(), cues.end(), [](const CuePoint& a, const CuePoint& b) {
    return a.position != b.position ? a.position < b.position : a.time < b.time;
  });
  cues.erase(std::unique(cues.begin(), cues.end(),
                         [](const CuePoint& a, const CuePoint& b) { return a.position == b.position; }),
             cues.end());
  return cues;
}

}  // namespace

namespace detail {

MediaIndexRead read_webm_index(std::string_view prefix, std::optional<std::uint64_t> total_size) {
  const EbmlHead ebml = read_ebml_head(prefix, 0);
  if (ebml.kind == EbmlHead::Kind::incomplete) return NeedMore{16};
  if (ebml.kind == EbmlHead::Kind::broken) return webm_failed(kBrokenElement);
  if (ebml.id != kEbmlId) return webm_failed(kNotWebm);
  if (ebml.unknown_size) return webm_failed(kBrokenWebmHeader);
  const std::uint64_t h = ebml.header + ebml.size;

  const EbmlHead segment = read_ebml_head(prefix, h);
  if (segment.kind == EbmlHead::Kind::incomplete) return NeedMore{h + 16};
  if (segment.kind == EbmlHead::Kind::broken) return webm_failed(kBrokenElement);
  if (segment.id != kSegmentId) return webm_failed(kNoSegment);
  const std::uint64_t d = h + segment.header;
  // None for a Segment of unknown size; the walk then has no end of its own and the last entry
  // needs `total_size`.
  const std::optional<std::uint64_t> segment_end =
      segment.unknown_size ? std::nullopt : std::optional<std::uint64_t>(d + segment.size);

  std::string init(prefix.substr(0, h));
  init.append(prefix.substr(h, 4));
  // An eight-byte size field with every value bit set, meaning unknown size. It replaces the
  // Segment's real size, which would not fit the init bytes because they leave out most of the
  // children.
  init.append("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
  Timing timing;
  bool info = false;
  bool tracks = false;
  std::optional<std::string_view> cues_payload;

  std::uint64_t pos = d;
  while (!(info && tracks && cues_payload) && (!segment_end || pos < *segment_end)) {
    const EbmlHead head = read_ebml_head(prefix, pos);
    // An accepted ID takes at most four bytes and a size at most eight, so 16 bytes are enough for
    // any head.
    if (head.kind == EbmlHead::Kind::incomplete) return NeedMore{pos + 16};
    if (head.kind == EbmlHead::Kind::broken) return webm_failed(kBrokenElement);
    if (head.id == kClusterId) break;
    if (head.unknown_size) return webm_failed(kUnknownSizeBeforeMedia);
    const std::uint64_t body = pos + head.header;
    const std::uint64_t end = body + head.size;
    const bool wanted = head.id == kInfoId || head.id == kTracksId || head.id == kCuesId;
    if (end > prefix.size()) {
      // Before the Cues are found, even an unwanted element has to be passed, as they may come
      // after it. Once they are held, an unwanted element that runs past the prefix ends the walk
      // instead of costing another read.
      if (wanted || !cues_payload) return NeedMore{end + 16};
      break;
    }
    const std::string_view payload = prefix.substr(body, head.size);
    if (head.id == kInfoId) {
      init.append(prefix.substr(pos, end - pos));
      if (!read_info(payload, timing)) return webm_failed(kBrokenElement);
      info = true;
    } else if (head.id == kTracksId) {
      init.append(prefix.substr(pos, end - pos));
      tracks = true;
    } else if (head.id == kCuesId) {
      cues_payload = payload;
    }
    pos = end;
  }
  if (!info || !tracks) return webm_failed(kNoWebmHeader);
  if (!cues_payload) return webm_failed(kCuesNotAtStart);

  auto cues = read_cues(*cues_payload, d);
  if (auto* broken = std::get_if<NoIndex>(&cues)) return std::move(*broken);
  const auto& points = std::get<std::vector<CuePoint>>(cues);
  if (points.empty()) return webm_failed(kEmptyWebmIndex);
  // The Segment's own end goes before the stream's size, so bytes after the Segment stay out of
  // the last entry.
  const std::optional<std::uint64_t> end_offset = segment_end ? segment_end : total_size;
  if (!end_offset) return webm_failed(kWebmSizeUnknown);
  // A cluster said to lie past the end of the stream would give a piece that ends before it starts.
  if (points.back().position > *end_offset) return webm_failed(kBrokenWebmIndex);
  // A duration of 5000 ticks at scale 1000000 gives 5 s; with none, the last entry is open-ended.
  const double duration = timing.duration
                              ? *timing.duration * static_cast<double>(timing.scale) / 1000000000.0
                              : std::numeric_limits<double>::infinity();
  return MediaIndex{std::move(init), cue_ranges(points, timing.scale, duration, *end_offset)};
}

}  // namespace detail
}  // namespace nuvex::video::index
