/*
 * Checks how a whole file is replaced through a temporary sibling: the name the sibling gets, what
 * the target holds after success, and what stays in place after a failure. The cases that touch
 * the disk use a TempFolder of their own, call write_file_atomic and read the target back. The
 * failure case depends on the sibling's name being predictable, since it occupies that name before
 * writing.
 */
#include "nuvex-engine/storage/atomic_write.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// The result is a view into the text, which must outlive its use; the literals passed below do.
std::span<const std::byte> bytes_of(std::string_view text) { return std::as_bytes(std::span(text)); }

// Only the last extension is replaced, so a.b.c gives a.b.tmp, and a leading dot starts a name
// rather than an extension, so .hidden gains one.
TEST(AtomicWrite, TemporarySiblingReplacesTheExtension) {
  const struct {
    const char* target;
    const char* temp;
  } cases[] = {
      {"/w/seg-000007.bin", "/w/seg-000007.tmp"},
      {"/w/segment", "/w/segment.tmp"},
      {"/w/a.b.c", "/w/a.b.tmp"},
      {"/w/.hidden", "/w/.hidden.tmp"},
      {"/w/already.tmp", "/w/already.tmp.tmp"},  // never the target itself
  };
  for (const auto& c : cases) {
    EXPECT_EQ(atomic_temp_path(c.target), std::filesystem::path(c.temp)) << c.target;
  }
}

TEST(AtomicWrite, WritesANewFileAndReplacesAnOldOne) {
  TempFolder dir;
  const auto target = dir / "seg-000001.bin";
  ASSERT_TRUE(write_file_atomic(target, bytes_of("first")));
  EXPECT_EQ(read_text(target), "first");
  ASSERT_TRUE(write_file_atomic(target, bytes_of("second, longer")));
  EXPECT_EQ(read_text(target), "second, longer");
  // An empty span is a valid write and leaves an empty file, with nothing of the longer old
  // content.
  ASSERT_TRUE(write_file_atomic(target, {}));
  EXPECT_EQ(read_text(target), "");
  // The exact listing also proves that no .tmp sibling remains after the three writes.
  EXPECT_EQ(testing::folder_names(dir.path()), std::vector<std::string>{"seg-000001.bin"});

  ASSERT_TRUE(write_file_atomic(dir / "x.tmp", bytes_of("tmp target")));
  EXPECT_EQ(read_text(dir / "x.tmp"), "tmp target");
}

// The temporary file cannot be created (a folder, or a planted link, holds its name): the write
// fails and the old target keeps its content; the link's target is not touched either.
TEST(AtomicWrite, FailedWriteLeavesTheOldTargetIntact) {
  TempFolder dir;
  const auto target = dir / "seg-000002.bin";
  write_text(target, "old content");
  write_text(dir / "victim", "precious");

  std::filesystem::create_directory(dir / "seg-000002.tmp");
  auto blocked = write_file_atomic(target, bytes_of("new"));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), std::errc::is_a_directory);
  EXPECT_EQ(read_text(target), "old content");

  // The folder has to go first, because the link takes the same name.
  std::filesystem::remove(dir / "seg-000002.tmp");
  std::filesystem::create_symlink(dir / "victim", dir / "seg-000002.tmp");
  auto linked = write_file_atomic(target, bytes_of("new"));
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error(), std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(read_text(target), "old content");
  EXPECT_EQ(read_text(dir / "victim"), "precious");

  auto no_folder = write_file_atomic(dir / "missing" / "seg.bin", bytes_of("x"));
  EXPECT_EQ(no_folder.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace nuvex::engine::storage
