/*
 * Walks the top-level boxes of an MP4 prefix, gathering the ftyp and moov bytes as the init part,
 * until a sidx turns up whose references become time and byte ranges. A media box met before that
 * ends the search. Nothing is kept between calls: after NeedMore the walk starts again from byte 0
 * of a longer prefix.
 */
#include <string>

#include "nuvex-video/index/detail/big_endian.hpp"
#include "nuvex-video/index/detail/readers.hpp"
#include "nuvex-video/index/media_index.hpp"

// The MP4 side: top-level boxes up to the `sidx`, and the `sidx` itself.
namespace nuvex::video::index {

using detail::add_checked;
using detail::add_saturated;
using detail::big_endian;

namespace {

NoIndex failed(std::string_view text) { return NoIndex{std::string(text)}; }

}  // namespace

std::variant<std::vector<MediaIndexEntry>, NoIndex> read_sidx(std::string_view payload, std::uint64_t anchor) {
  if (payload.size() < 12) return failed(kShortSidx);
  const bool wide = static_cast<std::uint8_t>(payload[0]) != 0;
  // Version 0 stores the earliest time and first offset in 32 bits each, other versions in 64,
  // which moves the references eight bytes on. The 16-bit count sits right before them in both
  // layouts.
  const std::size_t refs_at = wide ? 32 : 24;
  if (payload.size() < refs_at) return failed(kShortSidx);
  const std::uint64_t timescale = big_endian(payload, 8, 4);
  const std::uint64_t earliest = wide ? big_endian(payload, 12, 8) : big_endian(payload, 12, 4);
  const std::uint64_t first_offset = wide ? big_endian(payload, 20, 8) : big_endian(payload, 16, 4);
  const std::uint64_t count = big_endian(payload, refs_at - 2, 2);
  // Room is counted in whole 12-byte references, so the loop cannot read past the payload; a zero
  // timescale must go before it is used as a divisor.
  if (timescale == 0 || count == 0 || (payload.size() - refs_at) / 12 < count) return failed(kEmptySidx);
  std::uint64_t offset = 0;
  if (!add_checked(anchor, first_offset, offset)) return failed(kBrokenSidx);
  std::uint64_t time = earliest;
  const double scale = static_cast<double>(timescale);
  std::vector<MediaIndexEntry> entries;
  entries.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t at = refs_at + i * 12;
    const std::uint64_t word = big_endian(payload, at, 4);
    // A set top bit means the reference points to another sidx rather than to media.
    if ((word >> 31) != 0) return failed(kIndexOfIndexes);
    const std::uint64_t size = word & 0x7fffffffU;
    const std::uint64_t duration = big_endian(payload, at + 4, 4);
    std::uint64_t end_offset = 0;
    std::uint64_t end_time = 0;
    if (!add_checked(offset, size, end_offset) || !add_checked(time, duration, end_time)) return failed(kBrokenSidx);
    // With anchor 1000, first offset 0 and timescale 1000, a first reference of size 500 and
    // duration 2000 from time 0 gives 0 to 2 s and bytes 1000 to 1500. The running sums stay
    // integers, so rounding does not build up.
    entries.push_back(MediaIndexEntry{static_cast<double>(time) / scale, static_cast<double>(end_time) / scale, offset,
                                      end_offset});
    offset = end_offset;
    time = end_time;
  }
  return entries;
}

namespace detail {

MediaIndexRead read_mp4_index(std::string_view prefix) {
  const std::uint64_t length = prefix.size();
  std::string init;
  bool seen_moov = false;
  std::uint64_t pos = 0;
  while (true) {
    // `pos` never passes `length`, because the walk only steps over boxes that are whole. Asking
    // for 16 bytes covers a head with a 64-bit size too.
    if (length - pos < 8) return NeedMore{pos + 16};
    std::uint64_t size = big_endian(prefix, pos, 4);
    std::uint64_t header = 8;
    if (size == 1) {
      if (length - pos < 16) return NeedMore{pos + 16};
      size = big_endian(prefix, pos + 8, 8);
      if (size < 16) return failed(kBrokenBox);
      header = 16;
    } else if (size == 0) {
      return failed(kBoxToEnd);
    } else if (size < 8) {
      return failed(kBrokenBox);
    }
    std::uint64_t end = 0;
    if (!add_checked(pos, size, end)) return failed(kBrokenBox);
    const std::string_view type = prefix.substr(pos + 4, 4);
    const bool whole = end <= length;
    if (type == "ftyp" || type == "moov") {
      if (!whole) return NeedMore{end};
      init.append(prefix.substr(pos, size));
      seen_moov = seen_moov || type == "moov";
    } else if (type == "mdat" || type == "moof") {
      return failed(kNoSidxBeforeMedia);
    } else if (type == "sidx") {
      if (!whole) return NeedMore{end};
      if (!seen_moov) return failed(kIndexBeforeHeader);
      auto entries = read_sidx(prefix.substr(pos + header, size - header), end);
      if (auto* broken = std::get_if<NoIndex>(&entries)) return std::move(*broken);
      return MediaIndex{std::move(init), std::get<std::vector<MediaIndexEntry>>(std::move(entries))};
    } else if (!whole) {
      // A skipped box must also lie within the prefix; the 16 extra bytes let the next call read
      // the head that follows it.
      return NeedMore{add_saturated(end, 16)};
    }
    pos = end;
  }
}

}  // namespace detail
}  // namespace nuvex::video::index
