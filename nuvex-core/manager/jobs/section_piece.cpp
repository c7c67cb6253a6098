/*
 * Turns a time section into a byte range made of whole index entries, so the range can begin
 * before the section and end after it. With entries 0-2, 2-4 and 4-6 s, the section 3-5 s takes
 * the last two and starts at 2 s.
 */
#include "nuvex-core/manager/jobs/section_piece.hpp"

#include <fmt/format.h>

#include <cmath>

namespace nuvex::core::manager::jobs {

namespace {
constexpr double kTimeSlack = 0.000001;
}

std::expected<SectionPiece, std::string> cut_section(const video::index::MediaIndex& index, const std::string& file_name,
                                                     double start, double length) {
  const double end = start + length;
  const auto& entries = index.entries;
  // Written as !(end > start) so that NaN fails too, as does a length too small to change the sum.
  if (entries.empty() || !(end > start) || !std::isfinite(start) || !std::isfinite(end)) {
    return std::unexpected(std::string(kPartNotInIndex));
  }
  std::size_t first = 0;
  // Testing before the decrement lets the unsigned index reach 0 without wrapping.
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (entries[i].start_time <= start + kTimeSlack) {
      first = i;
      break;
    }
  }
  std::size_t last = entries.size() - 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].end_time >= end - kTimeSlack) {
      last = i;
      break;
    }
  }
  // A section shorter than the slack can cross over: 2 s plus 0.0000005 s starts in entry 2-4 but
  // already ends in entry 0-2.
  if (last < first) last = first;
  const std::uint64_t first_byte = entries[first].start_offset;
  const std::uint64_t end_byte = entries[last].end_offset;
  if (first_byte >= end_byte) return std::unexpected(std::string(kPartNotInIndex));
  return SectionPiece{index.init, fmt::format("{}.{}-{}.piece", file_name, first_byte, end_byte), first_byte, end_byte,
                      entries[first].start_time};
}

std::string section_line(const SectionPiece& piece, const std::string& file_name, double start, double length,
                         std::optional<std::uint64_t> total_size) {
  return fmt::format("section {:.2f}-{:.2f} s: {} bytes {}-{} ({:.1f} of {:.1f} MB), from {:.2f} s", start, start + length,
                     file_name, piece.first_byte, piece.end_byte,
                     static_cast<double>(piece.end_byte - piece.first_byte) / 1000000.0,
                     static_cast<double>(total_size.value_or(0)) / 1000000.0, piece.start_time);
}

}  // namespace nuvex::core::manager::jobs
