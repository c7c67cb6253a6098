/*
 * Writes small archives into a fresh temporary folder, then checks what is read back and which
 * files the folder holds. Adding a file only announces it; its source is opened and read in
 * finish(), so errors of the source and stops show up there. The failure tests therefore look at
 * the folder after finish() or after the writer is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/archive/zip_writer.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/zip_read/zip_read.hpp"

// The program's one ZIP writer, its archives read back with libzip.
namespace nuvex::archive {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;
using nuvex::testing::zip_read::zip_members;

// A directory iterator gives no set order, so the names are sorted to compare with a literal list.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ZipWriter, WritesStoredAndDeflatedEntriesWithTheirTimesAndUtf8Names) {
  auto dir = TempDir::create("zip-writer").value();
  const std::string text(300'000, 'a');  // more than one chunk
  ASSERT_TRUE(write_text_file(dir.path() / "big.txt", text));
  const fs::path out = dir.path() / "out.zip";
  std::uint64_t reported = 0;
  // The callback gets the bytes of each step, not a running total, so the test adds them up.
  auto writer = ZipWriter::create(out, {{}, [&](std::uint64_t n) { reported += n; }}).value();
  // Packed by hand: 44 years after 1980, March, the 15th; 9:41 and three two-second steps, so
  // 09:41:06.
  const DosTime time{(44 << 9) | (3 << 5) | 15, (9 << 11) | (41 << 5) | 3};
  // The escapes are the two UTF-8 bytes of an accented e. Each ends at the next character that is
  // no hex digit, here `s` and `.`.
  ASSERT_TRUE(writer.add_text("notes/r\xc3\xa9sum\xc3\xa9.txt", "hello", {ZipMethod::stored, time}));
  ASSERT_TRUE(writer.add_file("big.txt", dir.path() / "big.txt", text.size()));
  ASSERT_TRUE(writer.finish());
  // Only bytes read from files are reported; the five of "hello" are not in the sum.
  EXPECT_EQ(reported, text.size());
  const auto members = zip_members(out).value();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "notes/r\xc3\xa9sum\xc3\xa9.txt");
  EXPECT_EQ(members[0].method, 0);
  EXPECT_EQ(members[0].data, "hello");
  std::tm expected_tm{};
  expected_tm.tm_year = 2024 - 1900;
  expected_tm.tm_mon = 2;
  expected_tm.tm_mday = 15;
  expected_tm.tm_hour = 9;
  expected_tm.tm_min = 41;
  expected_tm.tm_sec = 6;
  // DOS times are local and carry no zone; -1 lets mktime find out whether summer time applied, so
  // the test holds in any zone.
  expected_tm.tm_isdst = -1;
  EXPECT_EQ(members[0].mtime, std::mktime(&expected_tm));
  // In the ZIP format method 0 is stored and 8 is deflate, which add_file used here without being
  // asked.
  EXPECT_EQ(members[1].method, 8);
  EXPECT_EQ(members[1].data, text);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"big.txt", "out.zip"}));
  // Only the owner may read or write the finished archive.
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ZipWriter, TakesAFileOnlyUpToItsAnnouncedSize) {
  auto dir = TempDir::create("zip-writer").value();
  ASSERT_TRUE(write_text_file(dir.path() / "grows.log", "0123456789"));
  const fs::path out = dir.path() / "out.zip";
  auto writer = ZipWriter::create(out).value();
  // Stands for a file that grew after it was measured: it holds ten bytes, four are announced, and
  // only "0123" goes in.
  ASSERT_TRUE(writer.add_file("grows.log", dir.path() / "grows.log", 4));
  ASSERT_TRUE(writer.finish());
  EXPECT_EQ(zip_members(out).value().at(0).data, "0123");
}

TEST(ZipWriter, ASourceGoneBeforeTheWriteIsAnIoErrorAndLeavesNoTemporary) {
  auto dir = TempDir::create("zip-writer").value();
  ASSERT_TRUE(write_text_file(dir.path() / "a.txt", "abc"));
  const fs::path out = dir.path() / "out.zip";
  auto writer = ZipWriter::create(out).value();
  ASSERT_TRUE(writer.add_file("a.txt", dir.path() / "a.txt", 3));
  // Removed after add_file has accepted it, so the failure can only come from finish().
  fs::remove(dir.path() / "a.txt");
  const auto finished = writer.finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind, ZipWriteError::Kind::io) << finished.error().message();
  EXPECT_EQ(finished.error().io, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(names_in(dir.path()).empty()) << "neither the archive it made nor libzip's temporary stays";
}

TEST(ZipWriter, AStopEndsTheWriteBeforeTheNextChunk) {
  auto dir = TempDir::create("zip-writer").value();
  ASSERT_TRUE(write_text_file(dir.path() / "big.bin", std::string(3 * kZipReadChunk, 'x')));
  ASSERT_TRUE(write_text_file(dir.path() / "old.zip", "an older archive"));
  std::stop_source stop;
  int chunks = 0;
  // The stop is asked for from within the first progress report. With three chunks to read, a
  // count of one shows that the writer looks at the token between chunks.
  auto writer = ZipWriter::create(dir.path() / "old.zip", {stop.get_token(), [&](std::uint64_t) {
                                                             ++chunks;
                                                             stop.request_stop();
                                                           }})
                    .value();
  ASSERT_TRUE(writer.add_file("big.bin", dir.path() / "big.bin", 3 * kZipReadChunk));
  const auto finished = writer.finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().kind, ZipWriteError::Kind::cancelled);
  EXPECT_EQ(chunks, 1);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"big.bin", "old.zip"}));
  // "an older archive" is 16 bytes long, so an unchanged size means the old file was not replaced
  // or cut short.
  EXPECT_EQ(fs::file_size(dir.path() / "old.zip"), 16u) << "the file it was to replace stays as it was";
}

TEST(ZipWriter, ADroppedWriterLeavesNothing) {
  auto dir = TempDir::create("zip-writer").value();
  {
    // The writer goes out of scope with an entry added but without finish(), which must neither
    // create the archive nor leave a temporary.
    auto writer = ZipWriter::create(dir.path() / "never.zip").value();
    ASSERT_TRUE(writer.add_text("a", "b"));
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(ZipWriter, AFolderThatCannotBeWrittenIsAnIoError) {
  // A missing parent folder is reported by create() already, before any entry is added.
  auto created = ZipWriter::create("/nonexistent-folder/x.zip");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().kind, ZipWriteError::Kind::io);
}

}  // namespace
}  // namespace nuvex::archive
