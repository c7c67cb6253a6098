/*
 * Moves a finished work file to a wanted name and checks that an existing file at that name, or at
 * a numbered one, is left as it was. Each test sets up its own temporary folder, makes the move,
 * and looks at the returned path or error; most of them also read the files back. The variant in
 * detail takes a callback that is handed a candidate path before the move to it, which lets a test
 * put a file there in that gap.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "nuvex-video/media/detail/free_sibling.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::media {
namespace {

using testing::fixtures::read_text_file;
using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;

TEST(FreeSiblingPath, TakesTheWantedNameWhenFree) {
  auto dir = TempDir::create("free-sibling");
  ASSERT_TRUE(dir) << dir.error();
  ASSERT_TRUE(write_text_file(*dir / "work.tmp", "new"));
  auto moved = free_sibling_path(*dir / "work.tmp", *dir / "out.mp3");
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(*moved, *dir / "out.mp3");
  EXPECT_EQ(*read_text_file(*dir / "out.mp3"), "new");
}

TEST(FreeSiblingPath, TakesTheFirstFreeNumber) {
  auto dir = TempDir::create("free-sibling");
  ASSERT_TRUE(dir) << dir.error();
  ASSERT_TRUE(write_text_file(*dir / "out.mp3", "one"));
  // The numbers start at 2 and stand before the extension. With out.mp3 and out (2).mp3 taken, the
  // third try, out (3).mp3, is the first free one.
  ASSERT_TRUE(write_text_file(*dir / "out (2).mp3", "two"));
  ASSERT_TRUE(write_text_file(*dir / "work.tmp", "new"));
  auto moved = free_sibling_path(*dir / "work.tmp", *dir / "out.mp3");
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(*moved, *dir / "out (3).mp3");
  EXPECT_EQ(*read_text_file(*dir / "out.mp3"), "one");
  EXPECT_EQ(*read_text_file(*dir / "out (2).mp3"), "two");
  EXPECT_EQ(*read_text_file(*dir / "out (3).mp3"), "new");
}

// Another program makes a file at the free name after it was found free: that file stays.
TEST(FreeSiblingPath, AFileMadeBeforeTheMoveStays) {
  auto dir = TempDir::create("free-sibling");
  ASSERT_TRUE(dir) << dir.error();
  ASSERT_TRUE(write_text_file(*dir / "out.mp3", "one"));
  ASSERT_TRUE(write_text_file(*dir / "work.tmp", "new"));
  bool made = false;
  auto moved = detail::free_sibling_path_with(*dir / "work.tmp", *dir / "out.mp3", [&](const std::filesystem::path& at) {
    // The flag keeps this to one file. As out.mp3 is taken, out (2).mp3 is the next candidate; its
    // move then meets the new file and the search goes on to 3.
    if (!made && at == *dir / "out (2).mp3") {
      made = true;
      ASSERT_TRUE(write_text_file(at, "theirs"));
    }
  });
  ASSERT_TRUE(made);
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(*moved, *dir / "out (3).mp3");
  EXPECT_EQ(*read_text_file(*dir / "out (2).mp3"), "theirs");
}

TEST(FreeSiblingPath, WithEveryNameTakenNothingIsReplaced) {
  auto dir = TempDir::create("free-sibling");
  ASSERT_TRUE(dir) << dir.error();
  ASSERT_TRUE(write_text_file(*dir / "work.tmp", "new"));
  ASSERT_TRUE(write_text_file(*dir / "out", "base"));
  // Fills the numbers 2 to 9999, the whole range that is tried. If the function went further, out
  // (10000) would be free and the test would fail.
  for (int n = 2; n <= 9999; ++n) ASSERT_TRUE(write_text_file(*dir / ("out (" + std::to_string(n) + ")"), "old"));
  auto moved = free_sibling_path(*dir / "work.tmp", *dir / "out");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().value(), EEXIST);
  EXPECT_EQ(*read_text_file(*dir / "work.tmp"), "new");
  EXPECT_EQ(*read_text_file(*dir / "out (9999)"), "old");
  EXPECT_EQ(*read_text_file(*dir / "out"), "base");
}

TEST(FreeSiblingPath, AFailedMoveLeavesTheSource) {
  auto dir = TempDir::create("free-sibling");
  ASSERT_TRUE(dir) << dir.error();
  auto moved = free_sibling_path(*dir / "absent.tmp", *dir / "out.mp3");
  ASSERT_FALSE(moved);
  // The error of the move itself comes back: an absent source is ENOENT and is not taken for a
  // used name, which would lead to more tries.
  EXPECT_EQ(moved.error().value(), ENOENT);
}

}  // namespace
}  // namespace nuvex::video::media
