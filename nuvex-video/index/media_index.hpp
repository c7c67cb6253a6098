#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nuvex-video/index/cue_ranges.hpp"
#include "nuvex-video/index/media_index_error.hpp"

// The index of a fragmented MP4 (its `sidx` box) or of a WebM stream (its Cues), read from the
// first bytes of the stream so that a time section can be fetched by its byte range. Pure: no
// file, no network, no state; never reads past the prefix it is given.
namespace nuvex::video::index {

// What a player needs before the media, and the index in ascending byte order; consecutive
// entries touch.
struct MediaIndex {
  std::string init;
  std::vector<MediaIndexEntry> entries;
  friend bool operator==(const MediaIndex&, const MediaIndex&) = default;
};

// The index; or the first N bytes of the stream are needed before the reader can go on; or why
// the stream gives no index (NoIndex's reason is one of the fixed texts below).
using MediaIndexRead = std::variant<MediaIndex, NeedMore, NoIndex>;

// Reads the index from `prefix`, the first bytes of the stream. `total_size` is the stream's
// whole size when known; only a WebM Segment of unknown size needs it.
MediaIndexRead read_media_index(std::string_view prefix, std::optional<std::uint64_t> total_size = std::nullopt);

// The entries of a `sidx` box's payload (the full-box body after its header); `anchor` is the
// byte just past the box, where its first offset counts from. A failure is its fixed text.
std::variant<std::vector<MediaIndexEntry>, NoIndex> read_sidx(std::string_view payload, std::uint64_t anchor);

// One child of an EBML master element: its ID (with its length marker) and its payload, a view
// into the parent's payload.
struct EbmlChild {
  std::uint32_t id = 0;
  std::string_view payload;
};

// The children of an EBML master element's payload in order; none when one does not fit in the
// payload, has an unknown size or bad ID or size bytes ("a broken WebM element").
std::optional<std::vector<EbmlChild>> ebml_children(std::string_view payload);

// The fixed texts of the reader.
inline constexpr std::string_view kNotMedia = "neither MP4 nor WebM";
inline constexpr std::string_view kBrokenBox = "a broken box";
inline constexpr std::string_view kBoxToEnd = "a box runs to the end of the file";
inline constexpr std::string_view kNoSidxBeforeMedia = "no sidx before the media";
inline constexpr std::string_view kIndexBeforeHeader = "the index comes before the header";
inline constexpr std::string_view kShortSidx = "a short sidx";
inline constexpr std::string_view kEmptySidx = "an empty or broken sidx";
inline constexpr std::string_view kIndexOfIndexes = "an index of indexes";
inline constexpr std::string_view kBrokenSidx = "a broken sidx";
inline constexpr std::string_view kNotWebm = "not a WebM file";
inline constexpr std::string_view kBrokenWebmHeader = "a broken WebM header";
inline constexpr std::string_view kNoSegment = "no WebM segment";
inline constexpr std::string_view kBrokenElement = "a broken WebM element";
inline constexpr std::string_view kUnknownSizeBeforeMedia = "an element of unknown size before the media";
inline constexpr std::string_view kNoWebmHeader = "no WebM header";
inline constexpr std::string_view kCuesNotAtStart = "the WebM index is not at the start";
inline constexpr std::string_view kEmptyWebmIndex = "an empty WebM index";
inline constexpr std::string_view kBrokenWebmIndex = "a broken WebM index";
inline constexpr std::string_view kWebmSizeUnknown = "the WebM file's size is unknown";

// How many bytes the reader asks for first.
inline constexpr std::uint64_t kFirstRead = 65536;

}  // namespace nuvex::video::index
