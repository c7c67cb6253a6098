/*
 * Checks which saved states validate_resume_state accepts and which error it gives for the rest.
 * The table test builds a state and, if the case asks for one, a part file of a chosen length in a
 * temporary folder, then compares the full error. Two further tests cover media states, which
 * depend on a work folder instead of a part file, and confirm that a refused part file keeps its
 * length.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "nuvex-engine/core/job/resume_check.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::core {
namespace {

using records::ResumeState;
using records::SegmentState;

// Cases are filled in by position, so the order of these fields matters to every row of the table.
struct CheckCase {
  const char* name;
  std::uint32_t version = 1;
  bool resumable = true;
  std::optional<std::uint64_t> total;
  // Each segment reads as start, position, end: {100, 150, 200} covers bytes 100 to 200 and has
  // reached 150.
  std::vector<SegmentState> segments;
  std::optional<std::uint64_t> part_length;  // none: no part file
  std::string refusal;                       // empty: accepted; "<part>" stands for the part path
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ResumeCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ResumeCheck, AcceptsOrNamesTheFirstBrokenCondition) {
  const CheckCase& c = GetParam();
  auto dir = nuvex::testing::fixtures::TempDir::create("resume-check");
  ASSERT_TRUE(dir);
  ResumeState state;
  state.version = c.version;
  state.url = "https://example.test/f";
  state.part_path = *dir / "f.bin.vandupart";
  state.final_path = *dir / "f.bin";
  state.total_size = c.total;
  state.resumable = c.resumable;
  state.segments = c.segments;
  if (c.part_length) {
    // resize_file needs an existing file, so an empty one is created and closed first. It then
    // gets its length without any content being written, as these cases depend on the length
    // alone.
    std::ofstream(state.part_path).close();
    std::filesystem::resize_file(state.part_path, *c.part_length);
  }
  const auto result = validate_resume_state(state);
  if (c.refusal.empty()) {
    EXPECT_TRUE(result) << records::debug_text(result.error());
    return;
  }
  std::string refusal = c.refusal;
  // The temporary folder is known only at run time, so the table holds a marker. substr(6) drops
  // the six characters of "<part>" and keeps the rest, such as ": No such file or directory".
  if (refusal.starts_with("<part>")) refusal = state.part_path.string() + refusal.substr(6);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), records::EngineError::invalid_resume_state(refusal));
}

// Several rows pin down order and scope. In sorted_first the segments are listed backwards yet
// join at 100, so they pass; in gap the first ends at 100 and the next starts at 150. In
// not_resumable_skips_segments a broken segment and 3 bytes against a total of 999 are accepted,
// but such a state still needs its part file. The version_first state also lacks a size and a part
// file, and the version is what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Table, ResumeCheck,
    ::testing::Values(
        CheckCase{"sorted_first", 1, true, 200, {{100, 150, 200}, {0, 0, 100}}, 200, ""},
        CheckCase{"gap", 1, true, 200, {{0, 0, 100}, {150, 150, 200}}, 200, "segments do not partition the file"},
        CheckCase{"pos_below_start", 1, true, 200, {{0, 0, 100}, {100, 50, 200}}, 200, "segment position out of range"},
        CheckCase{"pos_beyond_end", 1, true, 100, {{0, 70, 60}, {60, 100, 100}}, 100, "segment position out of range"},
        CheckCase{"short_cover", 1, true, 300, {{0, 100, 100}}, 300, "segments do not cover the whole file"},
        CheckCase{"no_segments_empty_file", 1, true, 0, {}, 0, ""},
        CheckCase{"no_segments_sized", 1, true, 10, {}, 10, "segments do not cover the whole file"},
        CheckCase{"resumable_without_size", 1, true, std::nullopt, {}, 0, "resumable state without a size"},
        CheckCase{"not_resumable_skips_segments", 1, false, 999, {{5, 1, 0}}, 3, ""},
        CheckCase{"not_resumable_needs_part", 1, false, std::nullopt, {}, std::nullopt,
                  "<part>: No such file or directory"},
        CheckCase{"missing_part", 1, true, 100, {{0, 0, 100}}, std::nullopt, "<part>: No such file or directory"},
        CheckCase{"wrong_length", 1, true, 100, {{0, 50, 100}}, 64, "part file has 64 bytes, expected 100"},
        CheckCase{"version_0", 0, true, 100, {{0, 50, 100}}, 100, ""},
        CheckCase{"version_2", 2, true, 100, {{0, 50, 100}}, 100, "state was written by a newer version"},
        CheckCase{"version_first", 7, true, std::nullopt, {}, std::nullopt, "state was written by a newer version"}),
    [](const auto& info) { return std::string(info.param.name); });

// The state is repaired one step at a time, so each call meets the next condition: no media
// record, no work folder, a file in the folder's place, then a real folder. The part file is
// absent throughout, and the last call still succeeds.
TEST(ResumeCheck, AStreamNeedsItsMediaPartAndItsWorkFolder) {
  auto dir = nuvex::testing::fixtures::TempDir::create("resume-check");
  ASSERT_TRUE(dir);
  ResumeState state;
  state.kind = records::ResumeKind::Media;
  state.resumable = true;
  state.part_path = *dir / "absent.vandupart";  // a stream keeps no part file
  EXPECT_EQ(validate_resume_state(state).error(), records::EngineError::invalid_resume_state("media state missing"));

  state.media = records::MediaResumeState{"hls", {"v"}, {2}, {}, *dir / "v.mp4.vandupart.d"};
  EXPECT_EQ(validate_resume_state(state).error(),
            records::EngineError::invalid_resume_state(state.media->work_dir.string() + " is missing"));
  std::ofstream(state.media->work_dir).close();  // a file is no folder
  EXPECT_FALSE(validate_resume_state(state));
  // The file has to go first, since create_directory cannot make a folder where a regular file has
  // the same path.
  std::filesystem::remove(state.media->work_dir);
  std::filesystem::create_directory(state.media->work_dir);
  EXPECT_TRUE(validate_resume_state(state));
}

TEST(ResumeCheck, NothingOnDiskChanges) {
  auto dir = nuvex::testing::fixtures::TempDir::create("resume-check");
  ASSERT_TRUE(dir);
  ResumeState state;
  state.part_path = *dir / "f.vandupart";
  state.resumable = true;
  state.total_size = 100;
  state.segments = {{0, 0, 100}};
  // Five bytes against an expected 100 force a refusal. The size read afterwards shows that the
  // check neither extended, truncated nor removed the file.
  std::ofstream(state.part_path) << "short";
  EXPECT_FALSE(validate_resume_state(state));
  EXPECT_EQ(std::filesystem::file_size(state.part_path), 5u);
}

}  // namespace
}  // namespace nuvex::engine::core
