/*
 * Checks that cut_section turns a start and a length in seconds into the byte range of the whole
 * index entries around them, and that section_line words the result. One table of cases runs
 * against a single shared index, and a row with end_byte 0 expects an error in place of a piece.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "nuvex-core/manager/jobs/section_piece.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using video::index::MediaIndex;

// Pieces of 2 s from 1 s to 7 s, at bytes 100 to 500.
const MediaIndex kIndex{"HEAD", {{1, 3, 100, 200}, {3, 5, 200, 350}, {5, 7, 350, 500}}};

struct CutCase {
  const char* name;
  double start;
  double length;
  std::uint64_t first_byte;  // 0 with end_byte 0: the part is not in the index
  std::uint64_t end_byte;
  double start_time;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutSection : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutSection, TakesTheEntriesAroundThePart) {
  const CutCase& c = GetParam();
  const auto piece = cut_section(kIndex, "video.mp4", c.start, c.length);
  // No entry of kIndex ends at byte 0, so a row can use that value to mean failure.
  if (c.end_byte == 0) {
    ASSERT_FALSE(piece.has_value());
    EXPECT_EQ(piece.error(), kPartNotInIndex);
    return;
  }
  ASSERT_TRUE(piece.has_value()) << piece.error();
  // The piece starts where its first entry starts, not where the part was asked for: 0.5 s from 4
  // s gives video.mp4.200-350.piece with a start time of 3 s.
  EXPECT_EQ(*piece, (SectionPiece{"HEAD", "video.mp4." + std::to_string(c.first_byte) + "-" + std::to_string(c.end_byte) + ".piece",
                                  c.first_byte, c.end_byte, c.start_time}));
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A start 0.5 microseconds before 3 s counts as 3 s; without that tolerance the entry at bytes 100
// to 200 would be taken too.
INSTANTIATE_TEST_SUITE_P(
    Rows, CutSection,
    ::testing::Values(CutCase{"start_on_an_entry_start", 3, 2, 200, 350, 3},
                      CutCase{"start_a_shade_before_an_entry_start", 3 - 0.0000005, 2, 200, 350, 3},
                      CutCase{"start_inside_an_entry", 4, 0.5, 200, 350, 3},
                      CutCase{"end_inside_the_last_entry", 3.5, 2.5, 200, 500, 3},
                      CutCase{"end_after_the_last_entry", 3, 100, 200, 500, 3},
                      CutCase{"start_before_the_first_entry", 0.2, 1, 100, 200, 1},
                      CutCase{"length_0", 3, 0, 0, 0, 0}, CutCase{"negative_length", 3, -1, 0, 0, 0},
                      CutCase{"start_not_a_number", kNan, 2, 0, 0, 0}, CutCase{"endless", 3, kInf, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CutSection, AnEmptyIndexOrRangeHasNoPart) {
  EXPECT_EQ(cut_section(MediaIndex{"H", {}}, "a", 0, 1).error(), kPartNotInIndex);
  // The entry covers the asked second but its bytes begin and end at 50, so there is nothing to
  // fetch.
  EXPECT_EQ(cut_section(MediaIndex{"H", {{0, 2, 50, 50}}}, "a", 0, 1).error(), kPartNotInIndex);
}

TEST(SectionLine, NamesThePartTheBytesAndTheStart) {
  // The range holds 1,250,000 bytes, printed as 1.2 MB; an unknown total is printed as 0.0.
  const SectionPiece piece{"H", "v.mp4.1500000-2750000.piece", 1500000, 2750000, 1.5};
  EXPECT_EQ(section_line(piece, "v.mp4", 2, 2, 12345678),
            "section 2.00-4.00 s: v.mp4 bytes 1500000-2750000 (1.2 of 12.3 MB), from 1.50 s");
  EXPECT_EQ(section_line(piece, "v.mp4", 2, 2, std::nullopt),
            "section 2.00-4.00 s: v.mp4 bytes 1500000-2750000 (1.2 of 0.0 MB), from 1.50 s");
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
