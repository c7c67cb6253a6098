// Moves of items' files a killed process left: recorded, read back, and settled on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "nuvex-core/manager/placement/move_journal.hpp"
#include "support/files.hpp"

namespace nuvex::core::manager::placement {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a kill left of a move, and what its settling makes of it.
struct LeftMove {
  const char* name;
  bool source;     // the file still at its old place
  bool target;     // the file at its new place
  bool temporary;  // a copy's hidden temporary file beside the new place
  MoveSettled settled;
};

const LeftMove kLeft[] = {
    // Killed during the copy across file systems: the source is whole, the copy's start is not.
    {"KilledWhileCopying", true, false, true, MoveSettled::unmoved},
    // Killed before the move began.
    {"KilledBeforeTheMove", true, false, false, MoveSettled::unmoved},
    // Killed after the copy came into place, before its source was removed.
    {"KilledBeforeTheSourceWent", true, true, false, MoveSettled::moved},
    // Killed after the move, before the row named the new place.
    {"KilledBeforeTheRow", false, true, false, MoveSettled::moved},
    {"NothingLeft", false, false, true, MoveSettled::missing},
};

class Settle : public ::testing::TestWithParam<LeftMove> {};

TEST_P(Settle, TheWholeFileWinsAndNoTemporaryFileStays) {
  const LeftMove& c = GetParam();
  auto dir = test::temp_dir("left-move");
  const PendingMove move{.id = "a", .from = dir / "old" / "film.mkv", .to = dir / "new" / "film.mkv", .target = dir / "new" / "film.mkv"};
  fs::create_directories(move.to.parent_path());
  if (c.source) write(move.from, "the whole film");
  if (c.target) write(move.to, "the whole film");
  const fs::path temporary = move.to.parent_path() / ".vandu-move-Ab12Cd";
  if (c.temporary) write(temporary, "the whole");
  write(move.to.parent_path() / ".vandu-move-notours.txt", "a file of the user's");

  EXPECT_EQ(settle_move(move), c.settled);
  EXPECT_FALSE(test::present(temporary));
  EXPECT_TRUE(test::present(move.to.parent_path() / ".vandu-move-notours.txt"));
  if (c.settled == MoveSettled::moved) {
    EXPECT_FALSE(test::present(move.from));
    EXPECT_EQ(read(move.to), "the whole film");
  } else if (c.settled == MoveSettled::unmoved) {
    EXPECT_EQ(read(move.from), "the whole film");
    EXPECT_FALSE(test::present(move.to));
  }
}

INSTANTIATE_TEST_SUITE_P(Kills, Settle, ::testing::ValuesIn(kLeft), [](const auto& info) { return std::string(info.param.name); });

TEST(MoveJournal, AnEntryIsKeptUntilItsMoveEndsAndAnUnreadableOneIsDropped) {
  auto dir = test::temp_dir("move-journal");
  const fs::path data = dir.path() / "data";
  const PendingMove move{.id = "a1", .from = "/old/f.bin.vandupart", .to = "/new/f.bin.vandupart", .target = "/new/f.bin"};
  ASSERT_TRUE(begin_move(data, move));
  EXPECT_EQ((fs::status(data / kMovesFolder / "a1.json").permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);
  write(data / kMovesFolder / "b2.json", "{\"id\":");
  write(data / kMovesFolder / "c3.json", R"({"version":2,"id":"c3","from":"/a","to":"/b","target":"/b"})");
  const auto left = pending_moves(data);
  ASSERT_EQ(left.size(), 1U);
  EXPECT_EQ(left[0].id, "a1");
  EXPECT_EQ(left[0].from, move.from);
  EXPECT_EQ(left[0].to, move.to);
  EXPECT_EQ(left[0].target, move.target);
  EXPECT_FALSE(test::present(data / kMovesFolder / "b2.json"));
  EXPECT_TRUE(test::present(data / kMovesFolder / "c3.json"));  // a newer form is left to its program
  end_move(data, "a1");
  EXPECT_TRUE(pending_moves(data).empty());
}

}  // namespace
}  // namespace nuvex::core::manager::placement
