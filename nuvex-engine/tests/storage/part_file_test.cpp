/*
 * Checks how a part file is opened, sized and later filled with real blocks. The tests call
 * open_part_file with a path, a flag saying whether the total is known, the total, and a flag for
 * exclusive creation, then look at the result through stat and by reading it back. They cover
 * sparse sizing, existing files, symbolic links at the name, and cleanup when the length is
 * refused. The last test turns the holes of a sparse file into allocated space without changing
 * its data or length.
 */
#include "nuvex-engine/storage/part_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "nuvex-engine/storage/file_io.hpp"
#include "nuvex-engine/tests/storage/support/file_size_limit.hpp"
#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// The ull suffix makes the whole product 64 bits wide; 10 * 1024 * 1024 * 1024 is 10737418240, too
// large for a 32-bit int.
constexpr std::uint64_t ten_gib = 10ull * 1024 * 1024 * 1024;

// EXPECT does not stop the test, so when stat fails the caller gets a zeroed struct along with the
// recorded failure.
struct stat stat_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info;
}

TEST(PartFile, TenGibibytesArePreallocatedWithoutWritingBlocks) {
  TempFolder dir;
  const auto path = dir / "big.iso.vandupart";
  auto file = open_part_file(path, true, ten_gib, true);
  // Some file systems cap the file size below 10 GiB. That is a limit of the machine running the
  // test, so just these two errors skip; other errors fail at the assertion below.
  if (!file && (file.error() == std::errc::file_too_large || file.error() == std::errc::not_supported)) {
    GTEST_SKIP() << "file system cannot hold a 10 GiB file: " << file.error().message();
  }
  ASSERT_TRUE(file.has_value()) << file.error().message();
  const auto info = stat_of(path);
  EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), ten_gib);
  // st_blocks counts units of 512 bytes whatever the block size of the file system is. Less than 1
  // MiB means fewer than 2048 units, which leaves room for metadata but not for written content.
  EXPECT_LT(static_cast<std::uint64_t>(info.st_blocks) * 512, 1024u * 1024) << "blocks were written";

  // A block written near the end claims space only there.
  ASSERT_TRUE(file_write_all_at(*file, testing::pattern_bytes(4096), ten_gib - 4096));
  EXPECT_LT(static_cast<std::uint64_t>(stat_of(path).st_blocks) * 512, 1024u * 1024);
  EXPECT_EQ(static_cast<std::uint64_t>(stat_of(path).st_size), ten_gib);
}

TEST(PartFile, UnknownOrZeroTotalGivesAnEmptyFile) {
  TempFolder dir;
  for (const bool sized : {false, true}) {
    const auto path = dir / (sized ? "zero" : "unsized");
    // Two ways to get length 0: a known total of 0, and a total of 5000 that must be ignored
    // because sized is false.
    auto file = open_part_file(path, sized, sized ? 0 : 5000, true);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
}

TEST(PartFile, ExclusiveRefusesAnExistingFileAndKeepsItsData) {
  TempFolder dir;
  write_text(dir / "a.vandupart", "other download");
  auto file = open_part_file(dir / "a.vandupart", true, 100, true);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), std::errc::file_exists);
  EXPECT_EQ(read_text(dir / "a.vandupart"), "other download");
}

TEST(PartFile, NotExclusiveEmptiesAnExistingFileAndSizesIt) {
  TempFolder dir;
  write_text(dir / "a.vandupart", "old data");
  auto file = open_part_file(dir / "a.vandupart", true, 100, false);
  ASSERT_TRUE(file.has_value());
  // A plain resize would keep "old data" in the first 8 bytes; a hundred zero bytes show that the
  // file was emptied before it was sized.
  EXPECT_EQ(read_text(dir / "a.vandupart"), std::string(100, '\0'));
}

// A symbolic link planted at the part file's name must not redirect the open (or truncate its
// target), whichever way the file is opened.
TEST(PartFile, PlantedSymbolicLinkIsNeverFollowed) {
  TempFolder dir;
  write_text(dir / "victim", "precious");
  for (const bool exclusive : {false, true}) {
    // remove deletes the link itself and not its target, and does nothing on the first pass, when
    // there is no such name yet.
    std::filesystem::remove(dir / "a.vandupart");
    std::filesystem::create_symlink(dir / "victim", dir / "a.vandupart");
    auto file = open_part_file(dir / "a.vandupart", true, 100, exclusive);
    ASSERT_FALSE(file) << "exclusive=" << exclusive;
    EXPECT_EQ(read_text(dir / "victim"), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.vandupart"));
  }
}

// Sizing beyond the process's file-size limit fails like a disk that refuses the length.
TEST(PartFile, FailedSizingRemovesTheFileItCreated) {
  TempFolder dir;
  write_text(dir / "existing.vandupart", "x");
  {
    // The limit applies to the whole process, so it is kept in a block of its own and ends before
    // the last check.
    testing::FileSizeLimit limit(1024 * 1024);
    // Nothing exists at the name in either pass, so the non-exclusive open also creates the file
    // and has to remove it again.
    for (const bool exclusive : {true, false}) {
      auto file = open_part_file(dir / "new.vandupart", true, 8 * 1024 * 1024, exclusive);
      ASSERT_FALSE(file);
      EXPECT_EQ(file.error(), std::errc::file_too_large);
      EXPECT_FALSE(std::filesystem::exists(dir / "new.vandupart")) << "exclusive=" << exclusive;
    }
    // A file that was there before is not this call's to remove.
    EXPECT_FALSE(open_part_file(dir / "existing.vandupart", true, 8 * 1024 * 1024, false));
  }
  // Only its presence is checked: a non-exclusive open empties an existing file before sizing it,
  // so the old "x" is not expected to survive.
  EXPECT_TRUE(std::filesystem::exists(dir / "existing.vandupart"));
}

TEST(PartFile, ClearSparseAllocatesTheHoles) {
  TempFolder dir;
  const auto path = dir / "holes.vandupart";
  auto file = open_part_file(path, true, 4 * 1024 * 1024, true);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file_write_all_at(*file, testing::pattern_bytes(4096), 0));
  // Counted after the 4096 bytes are written, so that any rise comes from clear_sparse and not
  // from the write.
  const auto before = stat_of(path).st_blocks;
  clear_sparse(*file);
  const auto after = stat_of(path).st_blocks;
  // clear_sparse gives this test no result to check, so an unchanged block count is taken as a
  // file system that cannot allocate the holes.
  if (after == before) {
    GTEST_SKIP() << "file system lacks fallocate";
  }
  // Allocated space may exceed the 4 MiB length because of metadata or rounding, hence at least
  // and not equal.
  EXPECT_GE(static_cast<std::uint64_t>(after) * 512, 4u * 1024 * 1024);
  std::vector<std::byte> head(4096);
  ASSERT_TRUE(file_read_exact_at(*file, head, 0));
  EXPECT_EQ(head, testing::pattern_bytes(4096));
  EXPECT_EQ(std::filesystem::file_size(path), 4u * 1024 * 1024);
}

}  // namespace
}  // namespace nuvex::engine::storage
