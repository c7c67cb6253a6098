/*
 * Checks move_file when source and target lie in one temporary folder: a plain move, a target that
 * is taken and a source that is missing. Failures are checked by error code and by message, as
 * well as by the files left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "nuvex-core/manager/placement/move_file.hpp"
#include "support/files.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::placement {
namespace {

using testing::fixtures::read_text_file;

TEST(MoveFile, RenamesWithinOneFileSystem) {
  auto dir = test::temp_dir("move");
  test::touch(dir / "a.bin", "content");
  std::filesystem::create_directories(dir / "done");
  ASSERT_TRUE(move_file(dir / "a.bin", dir / "done" / "b.bin"));
  EXPECT_FALSE(test::present(dir / "a.bin"));
  EXPECT_EQ(read_text_file(dir / "done" / "b.bin"), "content");
}

TEST(MoveFile, ExistingTargetIsNeverReplaced) {
  auto dir = test::temp_dir("move");
  test::touch(dir / "a.bin", "new");
  test::touch(dir / "b.bin", "old");
  // A bare POSIX rename would replace b.bin silently, so the refusal has to come from move_file.
  auto moved = move_file(dir / "a.bin", dir / "b.bin");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message, (dir / "b.bin").string() + " already exists");
  EXPECT_EQ(moved.error().code, std::errc::file_exists);
  EXPECT_EQ(read_text_file(dir / "a.bin"), "new");
  EXPECT_EQ(read_text_file(dir / "b.bin"), "old");
}

// A missing source is reported with the "copy" message, and the folder stays empty: neither a
// target nor a temporary file is created.
TEST(MoveFile, MissingSourceReportsTheCopy) {
  auto dir = test::temp_dir("move");
  auto moved = move_file(dir / "gone.bin", dir / "b.bin");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().code, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(moved.error().message.starts_with("copy " + (dir / "gone.bin").string() + " to ")) << moved.error().message;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace nuvex::core::manager::placement
