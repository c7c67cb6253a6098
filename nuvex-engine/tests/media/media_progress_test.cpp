/*
 * Checks the bookkeeping of a segmented download and its return after a restart. Progress starts
 * from a plan, a flag for each segment and the bytes already stored, then follows begin and finish
 * calls to give views, a size estimate and a state to save. Restoring takes such a state, compares
 * it with a fresh plan and trusts the files on disk over the stored list. Segments are numbered in
 * one run across all tracks, and both halves depend on that numbering.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "nuvex-engine/media/job/media_progress.hpp"
#include "nuvex-engine/media/job/media_resume.hpp"
#include "nuvex-engine/storage/media_work.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;
using testing::fixtures::TempDir;

// Each url is the label and the position within its track, such as "a/0", so a test can see which
// segment an overall index led to. These are markers and not real addresses.
StreamPlan plan_of(std::vector<std::pair<std::string, std::size_t>> tracks, ManifestKind kind = ManifestKind::Hls) {
  StreamPlan plan;
  plan.kind = kind;
  for (auto& [label, count] : tracks) {
    TrackPlan track;
    track.label = label;
    track.extension = "ts";
    for (std::size_t i = 0; i < count; ++i) track.segments.push_back({std::nullopt, label + "/" + std::to_string(i), std::nullopt});
    plan.tracks.push_back(std::move(track));
  }
  return plan;
}

// Sets both the part path and the final path, since progress gives no resume state for a job
// without them.
core::JobMeta meta_with_paths() {
  core::JobMeta meta;
  meta.url = "https://example.com/a.m3u8";
  meta.part_path = "/tmp/a.mp4.vandupart.d";
  meta.final_path = "/tmp/a.mp4";
  return meta;
}

TEST(MediaProgress, EstimatesFromThreeSegmentsOnAndExactlyWhenAllAreDone) {
  MediaProgress progress(plan_of({{"v", 10}}), "/w", std::vector<bool>(10, false), 0);
  EXPECT_EQ(progress.estimated_total().value(), std::nullopt);
  progress.finish_segment(0, true, 100).value();
  progress.finish_segment(1, true, 101).value();
  EXPECT_EQ(progress.estimated_total().value(), std::nullopt);  // two are not enough
  progress.finish_segment(2, true, 102).value();
  // The average is rounded down before it is multiplied: 303 / 3 = 101, times 10 segments gives
  // 1010. With 305 bytes in four segments the average is 76 and the estimate 760, where
  // multiplying first would give 762.
  EXPECT_EQ(progress.estimated_total().value(), 10u * (303u / 3u));
  progress.finish_segment(3, true, 2).value();  // 305 / 4 = 76 rounded down
  EXPECT_EQ(progress.estimated_total().value(), 10u * 76u);
  for (std::uint64_t i = 4; i < 10; ++i) progress.finish_segment(i, true, 7).value();
  // Once every segment is done the real sum replaces the estimate: 305 + 42 = 347, where the
  // rounded average of 34 would give only 340.
  EXPECT_EQ(progress.estimated_total().value(), 305u + 6u * 7u);
  EXPECT_TRUE(progress.is_complete().value());
}

// Segments can be reported more than once, so begin and finish must bear repetition. A failed
// finish still takes the segment out of flight, and it then shows as waiting and is listed as
// pending again.
TEST(MediaProgress, ASuccessTwiceCountsOnceAndAFailureLeavesTheFlagClear) {
  MediaProgress progress(plan_of({{"v", 4}}), "/w", std::vector<bool>(4, false), 0);
  progress.begin_segment(1).value();
  progress.begin_segment(1).value();  // stays in once
  EXPECT_EQ(progress.in_flight_count().value(), 1u);
  progress.finish_segment(1, true, 50).value();
  progress.finish_segment(1, true, 50).value();
  progress.begin_segment(2).value();
  progress.finish_segment(2, false, 0).value();
  EXPECT_EQ(progress.in_flight_count().value(), 0u);
  const auto views = progress.segment_views().value();
  EXPECT_EQ(views[1].state, core::SegmentViewState::Complete);
  EXPECT_EQ(views[2].state, core::SegmentViewState::Waiting);
  EXPECT_EQ(progress.pending().value(), (std::vector<std::uint64_t>{0, 2, 3}));
  progress.finish_segment(0, true, 1).value();
  progress.finish_segment(2, true, 1).value();
  // 50 + 1 + 1 = 52 bytes in three segments average 17, so the estimate is 68. Counting the
  // repeated 50 would raise it.
  EXPECT_EQ(progress.estimated_total().value(), 4u * (52u / 3u));  // 50 counted once
}

// Each segment takes up one unit whatever its size in bytes, so segment 1 spans 1 to 2. The
// position stays at the start while it is waiting or downloading and jumps to the end when it is
// complete.
TEST(MediaProgress, ViewsAreUnitSpansWithTheirStates) {
  MediaProgress progress(plan_of({{"v", 3}}), "/w", {true, false, false}, 9);
  progress.begin_segment(2).value();
  const auto views = progress.segment_views().value();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0], (core::SegmentView{0, 1, 1, 0, core::SegmentViewState::Complete}));
  EXPECT_EQ(views[1], (core::SegmentView{1, 1, 2, 0, core::SegmentViewState::Waiting}));
  EXPECT_EQ(views[2], (core::SegmentView{2, 2, 3, 0, core::SegmentViewState::Downloading}));
  // The 9 bytes passed in at the start count as downloaded, although nothing has finished since.
  EXPECT_EQ(progress.downloaded_now(), 9u);
}

// With all flags set from the beginning, the total is the stored byte count itself, and no finish
// call is needed to reach it.
TEST(MediaProgress, AFinishedJobShowsEverySegmentDoneAtItsEnd) {
  MediaProgress progress(plan_of({{"v", 2}, {"a", 3}}), "/w", std::vector<bool>(5, true), 500);
  const auto views = progress.segment_views().value();
  for (const auto& view : views) {
    EXPECT_EQ(view.state, core::SegmentViewState::Complete);
    EXPECT_EQ(view.position, view.end);
  }
  EXPECT_EQ(progress.estimated_total().value(), 500u);
}

// A job without paths gives no state, while one with paths gives a state even before the first
// segment is done. Segments finish here in the order 3, 0 but are stored as 0, 3, and index 3 is
// the first segment of the second track.
TEST(MediaProgress, TheResumeStateNeedsTheJobsPathsAndListsTheStoredIndexes) {
  MediaProgress progress(plan_of({{"v", 3}, {"a", 2}}, ManifestKind::Dash), "/w", std::vector<bool>(5, false), 0);
  EXPECT_EQ(progress.resume_state(core::JobMeta{}).value(), std::nullopt);
  auto empty = progress.resume_state(meta_with_paths()).value();
  ASSERT_TRUE(empty && empty->media);
  EXPECT_TRUE(empty->media->completed.empty());
  progress.finish_segment(3, true, 1).value();
  progress.finish_segment(0, true, 1).value();
  auto state = progress.resume_state(meta_with_paths()).value();
  ASSERT_TRUE(state && state->media);
  EXPECT_EQ(state->kind, records::ResumeKind::Media);
  EXPECT_TRUE(state->resumable);
  EXPECT_EQ(state->media->kind, "dash");
  EXPECT_EQ(state->media->tracks, (std::vector<std::string>{"v", "a"}));
  EXPECT_EQ(state->media->segment_counts, (std::vector<std::uint32_t>{3, 2}));
  EXPECT_EQ(state->media->completed, (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(state->media->work_dir, "/w");
}

// With three segments in the first track, index 3 becomes 3 - 3 = 0 in the second. Index 5 equals
// the total count and so gives null, which callers must check before using the result.
TEST(MediaProgress, IndexesCountOnAcrossTracks) {
  const StreamPlan plan = plan_of({{"v", 3}, {"a", 2}});
  ASSERT_NE(locate_segment(plan.tracks, 3), nullptr);
  EXPECT_EQ(locate_segment(plan.tracks, 3)->url, "a/0");
  EXPECT_EQ(locate_segment(plan.tracks, 4)->url, "a/1");
  EXPECT_EQ(locate_segment(plan.tracks, 5), nullptr);
}

// A stored state of the plan `plan_of({{"v", 3}, {"a", 2}})` in `work`.
records::ResumeState stored_state(const std::filesystem::path& work, std::vector<std::uint32_t> completed) {
  records::ResumeState state;
  state.kind = records::ResumeKind::Media;
  state.final_path = work.parent_path() / "out.mp4";
  state.part_path = work;
  state.media = records::MediaResumeState{"hls", {"v", "a"}, {3, 2}, std::move(completed), work};
  return state;
}

void write_segment(const std::filesystem::path& work, std::uint64_t index, std::string bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // restore looks for them. The folder must already exist, because opening a file does not create
  // it.
  std::ofstream(storage::segment_file_path(work, index), std::ios::binary) << bytes;
}

TEST(MediaRestore, TakesOverTheSegmentsThatAreStillOnDisk) {
  auto dir = TempDir::create("media-restore").value();
  const auto work = dir / "out.mp4.vandupart.d";
  std::filesystem::create_directories(work);
  write_segment(work, 0, "aaaa");
  write_segment(work, 4, "bb");
  // 2 was deleted; 9 lies beyond the plan.
  auto restored = restore_media(plan_of({{"v", 3}, {"a", 2}}), stored_state(work, {0, 2, 4, 9}));
  ASSERT_TRUE(restored.has_value()) << records::debug_text(restored.error().error);
  // Only 0 and 4 are both listed and present. Index 9 is ignored without an error, and the flags
  // have the length of the plan, not of the stored list.
  EXPECT_EQ(restored->done, (std::vector<bool>{true, false, false, false, true}));
  // The sum of the file sizes, 4 + 2; the stored state holds no sizes to take it from.
  EXPECT_EQ(restored->stored_bytes, 6u);
  EXPECT_EQ(restored->work_dir, work);
  EXPECT_EQ(restored->final_path, dir / "out.mp4");
}

// The parent folder is missing too, so the whole path has to be created. Segment 0 is listed as
// completed, but its file is gone with the folder and it must be fetched again.
TEST(MediaRestore, AMissingWorkFolderIsCreatedAgain) {
  auto dir = TempDir::create("media-restore").value();
  const auto work = dir / "gone" / "out.mp4.vandupart.d";
  auto restored = restore_media(plan_of({{"v", 3}, {"a", 2}}), stored_state(work, {0}));
  ASSERT_TRUE(restored.has_value());
  EXPECT_TRUE(std::filesystem::is_directory(work));
  EXPECT_EQ(restored->done, std::vector<bool>(5, false));
}

// The state is stored for tracks v with 3 segments and a with 2, and plan is what the fresh
// manifest offers against it.
struct RefusedRestore {
  const char* name;
  std::vector<std::pair<std::string, std::size_t>> plan;
  EngineError error;
  bool keeps_state;
};

class MediaRestoreRefusal : public ::testing::TestWithParam<RefusedRestore> {};

TEST_P(MediaRestoreRefusal, FailsWithItsError) {
  auto dir = TempDir::create("media-restore").value();
  auto saved = stored_state(dir / "w", {0});
  // The row's name selects this step, so renaming that row would change what it tests.
  if (std::string(GetParam().name) == "no_media_part") saved.media.reset();
  auto restored = restore_media(plan_of(GetParam().plan), saved);
  ASSERT_FALSE(restored.has_value());
  EXPECT_EQ(restored.error().error, GetParam().error);
  EXPECT_EQ(restored.error().keep.has_value(), GetParam().keeps_state);
}

// Labels, counts and track order must all match, as the overall indexes would otherwise point at
// other segments. The third row keeps the counts 3 and 2 and swaps only the labels, so comparing
// counts alone would let it through. A mismatch hands the saved state back in keep, while a state
// without its media part is not kept.
const RefusedRestore kRefusedRestores[] = {
    {"no_media_part", {{"v", 3}, {"a", 2}}, EngineError::invalid_resume_state("media state missing"), false},
    {"count_differs_in_one_track", {{"v", 3}, {"a", 3}}, EngineError::validator_mismatch(), true},
    {"labels_in_another_order", {{"a", 3}, {"v", 2}}, EngineError::validator_mismatch(), true},
    {"a_track_fewer", {{"v", 3}}, EngineError::validator_mismatch(), true},
};
INSTANTIATE_TEST_SUITE_P(Rows, MediaRestoreRefusal, ::testing::ValuesIn(kRefusedRestores),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::media
