/*
 * Checks the step that gives a finished part file its final name. The parameterized suite runs the
 * same assertions on two primitives that refuse to replace a target, first in sequence and then
 * with two racing threads. The MoveIntoPlace tests cover the layer above, where a ConflictPolicy
 * decides whether a taken name is numbered, replaced or refused, and which error text comes back.
 * The last test covers the prediction of that name without moving anything. Each test works in a
 * temporary folder of its own and judges results by file contents as well as by return values.
 */
#include "nuvex-engine/storage/move.hpp"

#include <gtest/gtest.h>
#include <latch>
#include <ostream>
#include <thread>

#include "nuvex-engine/storage/detail/posix_fs.hpp"
#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

using records::ConflictPolicy;
using records::EngineError;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// The move that never replaces, and the link-based fallback it uses where renameat2 is missing.
struct MoveImpl {
  const char* name;
  // A taken target is reported as a value, MoveOutcome::target_exists, and not as an error; the
  // error side is for system failures such as a missing source. Tests must therefore check
  // has_value() first and the outcome second.
  std::expected<MoveOutcome, std::error_code> (*move)(const std::filesystem::path&,
                                                      const std::filesystem::path&);
};

// GoogleTest finds this overload by argument lookup and prints the short name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const MoveImpl& impl, std::ostream* os) { *os << impl.name; }

class NoReplaceMove : public ::testing::TestWithParam<MoveImpl> {};

TEST_P(NoReplaceMove, MovesOntoAFreeNameAndNeverOntoATakenOne) {
  TempFolder dir;
  write_text(dir / "a.vandupart", "new");
  write_text(dir / "taken", "old");

  // The blocked move comes first because it has to leave the source intact: the next move uses the
  // same "a.vandupart" again.
  auto blocked = GetParam().move(dir / "a.vandupart", dir / "taken");
  ASSERT_TRUE(blocked.has_value()) << blocked.error().message();
  EXPECT_EQ(*blocked, MoveOutcome::target_exists);
  EXPECT_EQ(read_text(dir / "taken"), "old");
  EXPECT_EQ(read_text(dir / "a.vandupart"), "new");

  auto moved = GetParam().move(dir / "a.vandupart", dir / "a");
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(*moved, MoveOutcome::moved);
  EXPECT_EQ(read_text(dir / "a"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.vandupart"));

  // "b" is free, so the absent source is the only reason left for a failure.
  auto missing = GetParam().move(dir / "gone", dir / "b");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

// Two threads move different files onto one name at the same moment: exactly one wins, the other
// file stays under its own name, nothing is replaced.
TEST_P(NoReplaceMove, RacingMovesNeverReplaceEachOther) {
  TempFolder dir;
  // The race window is small, so it is tried many times. Every round uses new names ("target7",
  // "one7", "two7"), which keeps leftovers of earlier rounds from deciding the result.
  for (int round = 0; round < 200; ++round) {
    const auto target = dir / ("target" + std::to_string(round));
    const std::filesystem::path sources[2] = {dir / ("one" + std::to_string(round)),
                                              dir / ("two" + std::to_string(round))};
    write_text(sources[0], "one");
    write_text(sources[1], "two");
    // Holds both threads until each has arrived, so the two moves begin as close together as
    // possible instead of one after the other.
    std::latch start(2);
    std::expected<MoveOutcome, std::error_code> outcomes[2];
    {
      // This inner block ends by joining both jthreads. Only after that may outcomes be read below
      // without a data race; while running, each thread writes its own array slot.
      std::jthread threads[2];
      for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes i while the thread may still be
        // starting; everything else outlives the threads and is taken by reference.
        threads[i] = std::jthread([&, i] {
          start.arrive_and_wait();
          outcomes[i] = GetParam().move(sources[i], target);
        });
      }
    }
    ASSERT_TRUE(outcomes[0] && outcomes[1]);
    // Each comparison adds 0 or 1. A sum of 2 would mean one move replaced the other's file, and 0
    // would mean that neither got the free name.
    const int winners = (*outcomes[0] == MoveOutcome::moved) + (*outcomes[1] == MoveOutcome::moved);
    ASSERT_EQ(winners, 1) << "round " << round;
    const int winner = *outcomes[0] == MoveOutcome::moved ? 0 : 1;
    EXPECT_EQ(read_text(target), winner == 0 ? "one" : "two");
    EXPECT_FALSE(std::filesystem::exists(sources[winner]));
    // With winner 0 the target holds "one", and sources[1] must still hold "two": the loser's data
    // stays where it was.
    EXPECT_EQ(read_text(sources[1 - winner]), winner == 0 ? "two" : "one");
  }
}

// The name becomes part of the test name, where GoogleTest accepts letters, digits and
// underscores, hence "link_unlink".
INSTANTIATE_TEST_SUITE_P(Impls, NoReplaceMove,
                         ::testing::Values(MoveImpl{"renameat2", &move_no_replace},
                                           MoveImpl{"link_unlink", &detail::link_then_unlink}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoveIntoPlace, RenameNumbersTheFinalNameAgainWhenItWasTakenMeanwhile) {
  TempFolder dir;
  write_text(dir / "report.pdf", "first");
  write_text(dir / "report (1).pdf", "appeared while downloading");
  write_text(dir / "report (1).pdf.vandupart", "done");
  // Numbering starts from the name passed in and does not parse a number already there: "report
  // (1).pdf" is taken, so the result is "report (1) (1).pdf", not "report (2).pdf".
  auto placed = move_into_place(dir / "report (1).pdf.vandupart", dir / "report (1).pdf",
                                ConflictPolicy::Rename);
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(*placed, dir / "report (1) (1).pdf");
  EXPECT_EQ(read_text(*placed), "done");
  EXPECT_EQ(read_text(dir / "report (1).pdf"), "appeared while downloading");
  EXPECT_EQ(testing::folder_names(dir.path()),
            (std::vector<std::string>{"report (1) (1).pdf", "report (1).pdf", "report.pdf"}));
}

TEST(MoveIntoPlace, RenameTakesTheFinalNameWhenFree) {
  TempFolder dir;
  write_text(dir / "a.txt.vandupart", "x");
  EXPECT_EQ(move_into_place(dir / "a.txt.vandupart", dir / "a.txt", ConflictPolicy::Rename).value(),
            dir / "a.txt");
}

TEST(MoveIntoPlace, OverwriteReplacesAndFailRefuses) {
  TempFolder dir;
  write_text(dir / "a.txt", "old");
  write_text(dir / "a.txt.vandupart", "new");

  // Fail is tried before Overwrite on the same pair of files. It has to leave both untouched,
  // otherwise the second half would have no part file to move.
  auto refused = move_into_place(dir / "a.txt.vandupart", dir / "a.txt", ConflictPolicy::Fail);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), EngineError::file_exists(dir / "a.txt"));
  EXPECT_EQ(read_text(dir / "a.txt"), "old");
  EXPECT_EQ(read_text(dir / "a.txt.vandupart"), "new");

  auto replaced = move_into_place(dir / "a.txt.vandupart", dir / "a.txt", ConflictPolicy::Overwrite);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(*replaced, dir / "a.txt");
  EXPECT_EQ(read_text(dir / "a.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.txt.vandupart"));
}

TEST(MoveIntoPlace, OtherFailuresNameTheSourceAndTheSystemError) {
  TempFolder dir;
  const auto part = dir / "gone.vandupart";
  // The source is missing under every policy, so the error must be the system's and not a name
  // conflict. The two functions differ only in the verb, "cannot rename" against "cannot move".
  for (const auto policy : {ConflictPolicy::Rename, ConflictPolicy::Overwrite, ConflictPolicy::Fail}) {
    auto failed = move_into_place(part, dir / "gone", policy);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              EngineError::io("cannot rename " + part.string() + ": No such file or directory"));
    auto media = move_media_output(part, dir / "gone", policy);
    ASSERT_FALSE(media);
    EXPECT_EQ(media.error(),
              EngineError::io("cannot move " + part.string() + ": No such file or directory"));
  }
}

TEST(MoveIntoPlace, RenameGivesUpAfterTheLastNumberedName) {
  TempFolder dir;
  write_text(dir / "n", "");
  // Together with "n" itself this takes every candidate up to "n (9999)". The name has no
  // extension, so the number goes at its end.
  for (int i = 1; i <= 9999; ++i) {
    write_text(dir / ("n (" + std::to_string(i) + ")"), "");
  }
  write_text(dir / "n.vandupart", "data");
  auto placed = move_into_place(dir / "n.vandupart", dir / "n", ConflictPolicy::Rename);
  ASSERT_FALSE(placed);
  // The error carries the name that was asked for, not the last numbered one tried, and the part
  // file keeps its data so that nothing downloaded is lost.
  EXPECT_EQ(placed.error(), EngineError::file_exists(dir / "n"));
  EXPECT_EQ(read_text(dir / "n.vandupart"), "data");
}

}  // namespace
}  // namespace nuvex::engine::storage

namespace nuvex::engine::storage {
namespace {

// Where a finished file will go, known before it moves (its caller records it first).
TEST(PlannedFinalPath, RenameNamesTheFirstFreeCandidateAndTheOthersTheFinalName) {
  testing::TempFolder dir;
  testing::write_text(dir / "report.pdf", "taken");
  testing::write_text(dir / "report (1).pdf", "taken too");
  // "report.pdf" and "report (1).pdf" both exist, so 2 is the first free number. Overwrite and
  // Fail below return the taken name unchanged, since a conflict is settled at the move.
  EXPECT_EQ(planned_final_path(dir / "report.pdf", records::ConflictPolicy::Rename), dir / "report (2).pdf");
  EXPECT_EQ(planned_final_path(dir / "free.pdf", records::ConflictPolicy::Rename), dir / "free.pdf");
  EXPECT_EQ(planned_final_path(dir / "report.pdf", records::ConflictPolicy::Overwrite), dir / "report.pdf");
  EXPECT_EQ(planned_final_path(dir / "report.pdf", records::ConflictPolicy::Fail), dir / "report.pdf");
}

}  // namespace
}  // namespace nuvex::engine::storage
