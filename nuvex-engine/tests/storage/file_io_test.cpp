/*
 * Checks positioned reads and writes on an open file, and the errors they report. Blocks are
 * written by offset and read back by offset, so no call depends on a file position left by an
 * earlier one. A read has to fill its whole buffer or fail with the storage layer's own
 * unexpected_eof, while a refused write carries the system's code.
 */
#include "nuvex-engine/storage/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "nuvex-engine/storage/io_errc.hpp"
#include "nuvex-engine/storage/part_file.hpp"
#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

using testing::TempFolder;

TEST(FileIo, BlocksWrittenOutOfOrderReadBackAtTheirOffsets) {
  TempFolder dir;
  auto file = open_part_file(dir / "f.vandupart", true, 3 * 65536, true);
  ASSERT_TRUE(file.has_value()) << file.error().message();
  const auto a = testing::pattern_bytes(65536, 1);
  const auto b = testing::pattern_bytes(65536, 2);
  const auto c = testing::pattern_bytes(65536, 3);
  // The last block goes first, then the first, then the middle. Each has its own seed, so a block
  // that landed at a wrong offset would not compare equal.
  ASSERT_TRUE(file_write_all_at(*file, c, 2 * 65536));
  ASSERT_TRUE(file_write_all_at(*file, a, 0));
  ASSERT_TRUE(file_write_all_at(*file, b, 65536));

  std::vector<std::byte> back(65536);
  ASSERT_TRUE(file_read_exact_at(*file, back, 65536));
  EXPECT_EQ(back, b);
  ASSERT_TRUE(file_read_exact_at(*file, back, 2 * 65536));
  EXPECT_EQ(back, c);
  EXPECT_TRUE(file_start_writeback(*file, 65536, 2 * 65536));
  EXPECT_TRUE(file_sync_data(*file));
  EXPECT_EQ(std::filesystem::file_size(dir / "f.vandupart"), 3u * 65536);
}

TEST(FileIo, ReadingPastTheEndIsUnexpectedEndOfFile) {
  TempFolder dir;
  testing::write_text(dir / "short", "abc");
  auto file = open_part_file(dir / "short", false, 0, false);
  ASSERT_TRUE(file.has_value());
  // The count of 3 leaves out the literal's closing zero byte. With it the file would hold four
  // bytes, and the four-byte read below would succeed.
  ASSERT_TRUE(file_write_all_at(*file, std::as_bytes(std::span("abc", 3)), 0));

  std::vector<std::byte> buffer(4);
  auto read = file_read_exact_at(*file, buffer, 0);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), IoErrc::unexpected_eof);
  // Starting beyond the end yields no byte at all, and gives the same error as a read that gets
  // only a part.
  std::vector<std::byte> none(1);
  EXPECT_EQ(file_read_exact_at(*file, none, 100).error(), IoErrc::unexpected_eof);
  // A read that stops exactly at the end of the file is complete, so it succeeds.
  std::vector<std::byte> exact(3);
  EXPECT_TRUE(file_read_exact_at(*file, exact, 0));
}

TEST(FileIo, ErrorsOfTheStorageLayerHaveTheirTexts) {
  EXPECT_EQ(make_error_code(IoErrc::write_zero).message(), "failed to write whole buffer");
  EXPECT_EQ(make_error_code(IoErrc::unexpected_eof).message(), "failed to fill whole buffer");
}

TEST(FileIo, WritingToAReadOnlyDescriptorFailsWithTheSystemError) {
  TempFolder dir;
  testing::write_text(dir / "ro", "x");
  File file(::open((dir / "ro").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.is_open());
  auto written = file_write_all_at(file, std::as_bytes(std::span("y", 1)), 0);
  ASSERT_FALSE(written);
  // The descriptor decides here, not the file's permissions: write_text could write the same file
  // a moment before.
  EXPECT_EQ(written.error(), std::errc::bad_file_descriptor);
}

}  // namespace
}  // namespace nuvex::engine::storage
