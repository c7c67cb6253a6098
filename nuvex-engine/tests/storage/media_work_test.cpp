/*
 * Checks the two ends of a stream job's work on disk: reserving a final name with its work folder,
 * and joining the numbered segment files into one file per track. The reserve cases fill a folder
 * with files and work folders, ask for movie.mp4 under a conflict policy and then look at the
 * names chosen and at what was there before. The join cases write segments under the names
 * segment_file_path gives, which is where join_track_segments looks for them.
 */
#include "nuvex-engine/storage/media_work.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include "nuvex-engine/storage/atomic_write.hpp"
#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

using records::ConflictPolicy;
using records::EngineError;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// Serves failure messages only; a value other than Rename or Overwrite reads as fail.
const char* policy_name(ConflictPolicy p) {
  return p == ConflictPolicy::Rename ? "rename" : p == ConflictPolicy::Overwrite ? "overwrite" : "fail";
}

// What is in the folder before reserving "movie.mp4", and what each policy then gives.
struct ReserveCase {
  const char* name;
  std::vector<const char*> files;    // present as files
  std::vector<const char*> folders;  // present as folders
  ConflictPolicy policy;
  const char* final_name;  // null: fails
  const char* exists;      // the name FileExists carries
};

void PrintTo(const ReserveCase& c, std::ostream* os) { *os << c.name; }

class ReserveMediaTarget : public ::testing::TestWithParam<ReserveCase> {};

TEST_P(ReserveMediaTarget, PicksTheNameByPolicy) {
  const auto& c = GetParam();
  TempFolder dir;
  for (const char* f : c.files) write_text(dir / f, "old");
  for (const char* f : c.folders) {
    std::filesystem::create_directory(dir / f);
    // The folder must not be empty, or the is_empty check below would also pass for a folder
    // shared with the other job.
    write_text(dir / f / "seg-000000.bin", "other job");
  }
  auto target = reserve_media_target(dir.path(), "movie.mp4", ".vandupart", c.policy);
  if (c.final_name == nullptr) {
    ASSERT_FALSE(target) << policy_name(c.policy);
    EXPECT_EQ(target.error(), EngineError::file_exists(dir / c.exists));
  } else {
    ASSERT_TRUE(target.has_value()) << records::debug_text(target.error());
    EXPECT_EQ(target->final_path, dir / c.final_name);
    // The work folder follows the name finally chosen, not the one asked for: movie (1).mp4 goes
    // with movie (1).mp4.vandupart.d. Since is_empty throws on a missing path, the next check also
    // needs the folder to have been created.
    EXPECT_EQ(target->work_dir, dir / (std::string(c.final_name) + ".vandupart.d"));
    EXPECT_TRUE(std::filesystem::is_empty(target->work_dir)) << "shares another job's folder";
  }
  // This holds under Overwrite too: reserving alone leaves the old file as it was.
  for (const char* f : c.files) EXPECT_EQ(read_text(dir / f), "old");
  for (const char* f : c.folders) EXPECT_EQ(read_text(dir / f / "seg-000000.bin"), "other job");
}

// A numbered name is taken only when both the file and its work folder are free. In
// file_and_folder_rename, movie.mp4 exists as a file and movie (1).mp4 has a work folder, so the
// result is movie (2).mp4. In folder_and_neighbour_overwrite the work folder of movie.mp4 is in
// use, and movie (1).mp4 is an existing file that must not be replaced, which again leads to
// number 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReserveMediaTarget,
    ::testing::Values(
        ReserveCase{"empty_rename", {}, {}, ConflictPolicy::Rename, "movie.mp4", nullptr},
        ReserveCase{"empty_fail", {}, {}, ConflictPolicy::Fail, "movie.mp4", nullptr},
        ReserveCase{"file_rename", {"movie.mp4"}, {}, ConflictPolicy::Rename, "movie (1).mp4", nullptr},
        ReserveCase{"file_overwrite", {"movie.mp4"}, {}, ConflictPolicy::Overwrite, "movie.mp4", nullptr},
        ReserveCase{"file_fail", {"movie.mp4"}, {}, ConflictPolicy::Fail, nullptr, "movie.mp4"},
        // An existing work folder belongs to another stream job, under every policy.
        ReserveCase{"folder_rename", {}, {"movie.mp4.vandupart.d"}, ConflictPolicy::Rename,
                    "movie (1).mp4", nullptr},
        ReserveCase{"folder_overwrite", {}, {"movie.mp4.vandupart.d"}, ConflictPolicy::Overwrite,
                    "movie (1).mp4", nullptr},
        ReserveCase{"folder_fail", {}, {"movie.mp4.vandupart.d"}, ConflictPolicy::Fail, nullptr,
                    "movie.mp4.vandupart.d"},
        // Overwrite replaces the file asked for, never a numbered neighbour.
        ReserveCase{"folder_and_neighbour_overwrite", {"movie (1).mp4"}, {"movie.mp4.vandupart.d"},
                    ConflictPolicy::Overwrite, "movie (2).mp4", nullptr},
        ReserveCase{"file_and_folder_rename", {"movie.mp4"}, {"movie (1).mp4.vandupart.d"},
                    ConflictPolicy::Rename, "movie (2).mp4", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReserveMediaTargetErrors, MissingParentFolderIsAnIoError) {
  TempFolder dir;
  auto target = reserve_media_target(dir / "absent", "a.mp4", ".vandupart", ConflictPolicy::Rename);
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error(), EngineError::io("No such file or directory"));
  // Reserving creates the work folder but not a missing parent.
  EXPECT_FALSE(std::filesystem::exists(dir / "absent"));
}

TEST(ReserveMediaTargetErrors, NameThatIsNotPlainStaysInTheFolder) {
  TempFolder outer;
  std::filesystem::create_directory(outer / "dest");
  auto target = reserve_media_target(outer / "dest", "../up.mp4", ".vandupart", ConflictPolicy::Rename);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->final_path.parent_path(), outer / "dest");
  // Listing the outer folder shows that nothing was created beside dest, neither a file nor a work
  // folder.
  EXPECT_EQ(testing::folder_names(outer.path()), std::vector<std::string>{"dest"});
}

// Six digits are a minimum width, not a limit, so 1234567 keeps all seven. Sorting by name
// therefore matches the index order only up to 999999. Track numbers are not padded.
TEST(SegmentFiles, IndexHasAtLeastSixDigits) {
  EXPECT_EQ(segment_file_path("/w", 0), std::filesystem::path("/w/seg-000000.bin"));
  EXPECT_EQ(segment_file_path("/w", 7), std::filesystem::path("/w/seg-000007.bin"));
  EXPECT_EQ(segment_file_path("/w", 41), std::filesystem::path("/w/seg-000041.bin"));
  EXPECT_EQ(segment_file_path("/w", 1234567), std::filesystem::path("/w/seg-1234567.bin"));
  EXPECT_EQ(track_file_path("/w", 1, "m4a"), std::filesystem::path("/w/track1.m4a"));
}

// Segments and joined track files lie side by side in one folder, which is new for each test.
class JoinTracks : public ::testing::Test {
 protected:
  // Segment i holds `sizes[i]` pattern bytes seeded with i.
  void write_segments(const std::vector<std::size_t>& sizes) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      // A failed ASSERT in a helper returns from the helper only, so the test body would still go
      // on.
      ASSERT_TRUE(write_file_atomic(segment_file_path(dir.path(), i), testing::pattern_bytes(sizes[i], i)));
    }
  }
  // Builds the bytes again from size and seed instead of reading the segments, so first + count
  // must not exceed the number of sizes.
  std::string expected(std::size_t first, std::size_t count, const std::vector<std::size_t>& sizes) {
    std::string out;
    for (std::size_t i = first; i < first + count; ++i) {
      const auto bytes = testing::pattern_bytes(sizes[i], i);
      out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return out;
  }
  TempFolder dir;
};

// Track 0 owns segments 0 to 2, track 1 segments 3 and 4; sizes cross the 1 MiB buffer.
TEST_F(JoinTracks, SegmentIndexesCountOnAcrossTracks) {
  // Track 0 becomes 700000 + 0 + 1048579 = 1748579 bytes and track 1 becomes 5 + 1048576 =
  // 1048581. The empty segment adds no bytes but still uses up index 1.
  const std::vector<std::size_t> sizes = {700000, 0, 1048576 + 3, 5, 1048576};
  write_segments(sizes);
  // Each entry gives a segment count and an extension. The first index of a track is the sum of
  // the counts before it, here 0 and 3.
  const TrackSegments tracks[] = {{3, "mp4"}, {2, "m4a"}};
  auto joined = join_track_segments(tracks, dir.path());
  ASSERT_TRUE(joined.has_value()) << joined.error().message();
  ASSERT_EQ(joined->size(), 2u);
  EXPECT_EQ((*joined)[0], dir / "track0.mp4");
  EXPECT_EQ((*joined)[1], dir / "track1.m4a");
  EXPECT_EQ(read_text((*joined)[0]), expected(0, 3, sizes));
  EXPECT_EQ(read_text((*joined)[1]), expected(3, 2, sizes));
}

TEST_F(JoinTracks, MissingSegmentEndsTheJoinAndKeepsEarlierTracks) {
  write_segments({10, 20, 30});
  write_text(dir / "track1.m4a", "stale");
  // Four segments are asked for but only 0 to 2 exist. Track 0 is complete with 0 and 1, then
  // track 1 finds segment 2 and fails on segment 3.
  const TrackSegments tracks[] = {{2, "mp4"}, {2, "m4a"}};
  auto joined = join_track_segments(tracks, dir.path());
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(read_text(dir / "track0.mp4"), expected(0, 2, {10, 20, 30}));
  // Only the file's existence is checked; whether it still holds the stale text is left open.
  EXPECT_TRUE(std::filesystem::exists(dir / "track1.m4a"));
}

// Links planted in the work folder are refused, for segment files and track files alike.
TEST_F(JoinTracks, PlantedLinksAreNotFollowed) {
  write_text(dir / "secret", "not a segment");
  std::filesystem::create_symlink(dir / "secret", segment_file_path(dir.path(), 0));
  const TrackSegments one[] = {{1, "mp4"}};
  EXPECT_EQ(join_track_segments(one, dir.path()).error(), std::errc::too_many_symbolic_link_levels);

  // Segment 0 has to be a real file again, so that the second error can come only from the link at
  // the track file's name.
  std::filesystem::remove(segment_file_path(dir.path(), 0));
  write_segments({4});
  // Creating a link fails if the name is taken, and remove accepts a missing file, so it does not
  // matter whether the failed join left a track file.
  std::filesystem::remove(dir / "track0.mp4");
  std::filesystem::create_symlink(dir / "secret", dir / "track0.mp4");
  EXPECT_EQ(join_track_segments(one, dir.path()).error(), std::errc::too_many_symbolic_link_levels);
  // Had the track link been followed, the joined bytes would have gone into this file.
  EXPECT_EQ(read_text(dir / "secret"), "not a segment");
}

// An empty track list is a success with an empty result, not an error.
TEST_F(JoinTracks, NoTracksGiveNoFiles) {
  auto joined = join_track_segments({}, dir.path());
  ASSERT_TRUE(joined.has_value());
  EXPECT_TRUE(joined->empty());
}

}  // namespace
}  // namespace nuvex::engine::storage
