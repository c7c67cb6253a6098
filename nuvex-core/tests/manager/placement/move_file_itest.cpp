/*
 * Runs move_file between a small tmpfs and a folder on disk, where a rename cannot work and the
 * data has to be copied before the source is removed. The tests cover a full round trip and the
 * ways it can stop: target taken, target full, source a folder, source not removable. After each
 * failure they check what is left on both sides, since the source must survive and no partial copy
 * may stay.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>

#include "nuvex-core/manager/placement/move_file.hpp"
#include "support/files.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/small_tmpfs.hpp"

namespace nuvex::core::manager::placement {
namespace {

namespace fs = std::filesystem;
using testing::fixtures::read_text_file;
using testing::fixtures::SmallTmpfs;

// Moves between a 1 MiB tmpfs and the disk: another file system, so the move copies.
class MoveAcrossFileSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    auto mounted = SmallTmpfs::mount("1m");
    // A skip in SetUp also keeps the test body from running, so the tests may use `small` without
    // checking it.
    if (!mounted) GTEST_SKIP() << mounted.error();
    small.emplace(std::move(*mounted));
  }

  // Empty until SetUp has mounted the file system, because mounting can fail.
  std::optional<SmallTmpfs> small;
  testing::fixtures::TempDir disk = test::temp_dir("move-disk");
};

TEST_F(MoveAcrossFileSystems, CopiesThenRemovesTheSource) {
  auto source = testing::fixtures::write_content_file(disk / "film.mkv", 300 * 1024, 7);
  ASSERT_TRUE(source) << source.error();
  // Mode 0640 is set explicitly so that the check on the target shows the mode was carried over
  // and not left to the defaults for new files.
  fs::permissions(source->path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto target = small->path() / "film.mkv";
  ASSERT_TRUE(move_file(source->path, target));
  EXPECT_FALSE(test::present(source->path));
  EXPECT_EQ(read_text_file(target), source->all_bytes());
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Counts directory entries: the moved film must be the only one.
  EXPECT_EQ(std::distance(fs::directory_iterator(small->path()), fs::directory_iterator()), 1) << "no temporary left";

  // The same move in the other direction, from the tmpfs back to disk.
  ASSERT_TRUE(move_file(target, disk / "back.mkv"));
  EXPECT_FALSE(test::present(target));
  EXPECT_EQ(read_text_file(disk / "back.mkv"), source->all_bytes());
}

TEST_F(MoveAcrossFileSystems, ExistingTargetIsRefusedWithBothFilesUnchanged) {
  test::touch(disk / "a.bin", "new");
  test::touch(small->path() / "a.bin", "old");
  auto moved = move_file(disk / "a.bin", small->path() / "a.bin");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message, (small->path() / "a.bin").string() + " already exists");
  EXPECT_EQ(read_text_file(disk / "a.bin"), "new");
  EXPECT_EQ(read_text_file(small->path() / "a.bin"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(small->path()), fs::directory_iterator()), 1);
}

TEST_F(MoveAcrossFileSystems, FullTargetLeavesNoPartialFileAndKeepsTheSource) {
  // Twice the size of the 1 MiB tmpfs, so the copy starts but must run out of space.
  auto source = testing::fixtures::write_content_file(disk / "big.iso", 2 * 1024 * 1024, 3);
  ASSERT_TRUE(source) << source.error();
  auto moved = move_file(source->path, small->path() / "big.iso");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().code, std::errc::no_space_on_device);
  EXPECT_TRUE(moved.error().message.starts_with("copy " + source->path.string() + " to ")) << moved.error().message;
  EXPECT_TRUE(fs::is_empty(small->path()));
  EXPECT_EQ(read_text_file(source->path), source->all_bytes());
}

// A folder is refused as a whole with is_a_directory, and nothing is created on the target side.
TEST_F(MoveAcrossFileSystems, FolderIsNotCopied) {
  test::touch(disk / "tree" / "file");
  auto moved = move_file(disk / "tree", small->path() / "tree");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().code, std::errc::is_a_directory);
  EXPECT_TRUE(test::present(disk / "tree" / "file"));
  EXPECT_TRUE(fs::is_empty(small->path()));
}

TEST_F(MoveAcrossFileSystems, SourceThatCannotBeRemovedKeepsBothFiles) {
  test::touch(small->path() / "kept.bin", "data");
  // Read-only still lets the file be read but not unlinked, so the copy succeeds and only the last
  // step fails. That is why the error starts with "remove" and the finished copy stays on disk.
  ASSERT_EQ(::mount(nullptr, small->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << "remount read-only";
  auto moved = move_file(small->path() / "kept.bin", disk / "kept.bin");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().code, std::errc::read_only_file_system);
  EXPECT_EQ(moved.error().message, "remove " + (small->path() / "kept.bin").string() + ": " + moved.error().code.message());
  EXPECT_EQ(read_text_file(small->path() / "kept.bin"), "data");
  EXPECT_EQ(read_text_file(disk / "kept.bin"), "data");
}

}  // namespace
}  // namespace nuvex::core::manager::placement
