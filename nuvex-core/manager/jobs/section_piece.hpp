#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>

#include "nuvex-video/index/media_index.hpp"

// The byte range of a time section of one stream, found by the stream's index.
namespace nuvex::core::manager::jobs {

// What a section download of one stream fetches: the header bytes the index reader returned
// (written in front of the range to make it playable), the file the range is downloaded into,
// the range [first_byte, end_byte) and the time its first indexed piece starts at.
struct SectionPiece {
  std::string header;
  std::string piece_file_name;
  std::uint64_t first_byte = 0;
  std::uint64_t end_byte = 0;
  double start_time = 0;
  friend bool operator==(const SectionPiece&, const SectionPiece&) = default;
};

// Pieces by the stream's output file name.
using SectionPieces = std::map<std::string, SectionPiece>;

// The texts of a section that cannot be cut.
inline constexpr std::string_view kPartNotInIndex = "the part is not in the stream's index";
inline constexpr std::string_view kNoStreamToCut = "no stream to cut the part from";
inline constexpr std::string_view kEndsBeforeIndex = "the stream ends before its index";

// The piece of `file_name` for the section [start, start + length) by `index`: from the last
// entry starting at or before the start (within a microsecond; the first entry when none does)
// to the first entry ending at or after the end (the last when none does). An empty index, an
// empty or non-finite section or an empty range is kPartNotInIndex.
std::expected<SectionPiece, std::string> cut_section(const video::index::MediaIndex& index, const std::string& file_name,
                                                     double start, double length);

// The info line of a cut: "section 2.00-4.00 s: video.mp4 bytes 100-900 (0.0 of 1.2 MB), from 1.50 s".
std::string section_line(const SectionPiece& piece, const std::string& file_name, double start, double length,
                         std::optional<std::uint64_t> total_size);

}  // namespace nuvex::core::manager::jobs
