/*
 * Checks the helpers that name the files of a tools folder and choose among them: program names
 * and paths, plain file names, staging names, the choice between a recorded yt-dlp build and the
 * flat path, and the search for a checksum in a text. Only the candidate test works on a real
 * folder; the others pass text and paths that need not exist. The staging test expects consecutive
 * numbers from a shared counter, so nothing else may draw one between its calls.
 */
#include "nuvex-video/tools/tools_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "nuvex-video/tools/checksum_file.hpp"
#include "nuvex-video/tools/install_record.hpp"
#include "nuvex-video/tools/plain_file_name.hpp"
#include "nuvex-video/tools/staging_path.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::tools {
namespace {

using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;

TEST(ToolNames, ProgramFilesHaveNoSuffixHere) {
  EXPECT_EQ(tool_exe_name(ToolKind::yt_dlp), "yt-dlp");
  EXPECT_EQ(tool_exe_name(ToolKind::ffmpeg), "ffmpeg");
  EXPECT_EQ(tool_exe_name(ToolKind::ffprobe), "ffprobe");
  EXPECT_EQ(tool_exe_name(ToolKind::deno), "deno");
  EXPECT_EQ(managed_tool_path("/data/tools", ToolKind::deno), std::filesystem::path("/data/tools/deno"));
}

TEST(PlainFileName, RefusesEmptyDotsAndSeparators) {
  for (const char* plain : {"yt-dlp.exe", "yt-dlp", "..."}) EXPECT_TRUE(is_plain_file_name(plain)) << plain;
  // The colon and the backslash are refused on this platform too, although a Linux file name may
  // hold both. Three dots pass above, since only `.` and `..` stand for folders.
  for (const char* not_plain : {"", ".", "..", "a/b", "c:x", "..\\x"}) EXPECT_FALSE(is_plain_file_name(not_plain)) << not_plain;
}

TEST(StagingPath, HiddenPartNamesDifferByTheCounter) {
  const auto first = staging_path("/t", "yt-dlp");
  const auto second = staging_path("/t", "yt-dlp");
  EXPECT_NE(first, second) << "two calls in one nanosecond still differ";
  // The groups are the process id, a number below 1000000000 and the counter. The middle one is
  // not compared between the two names, because it may or may not change from call to call.
  const std::regex form(R"(\.yt-dlp\.(\d+)-(\d+)-(\d+)\.part)");
  std::smatch a;
  std::smatch b;
  const auto first_name = first.filename().string();
  const auto second_name = second.filename().string();
  ASSERT_TRUE(std::regex_match(first_name, a, form)) << first_name;
  ASSERT_TRUE(std::regex_match(second_name, b, form)) << second_name;
  EXPECT_EQ(first.parent_path(), std::filesystem::path("/t"));
  EXPECT_EQ(a[1], std::to_string(::getpid()));
  EXPECT_LT(std::stoll(a[2]), 1000000000);
  EXPECT_EQ(std::stoull(b[3]), std::stoull(a[3]) + 1);
  // This call draws a number itself: if the first name got 5, the second got 6 and this gives 7.
  EXPECT_EQ(next_staging_number(), std::stoull(b[3]) + 1) << "the aside names share the counter";
}

TEST(ManagedCandidate, FollowsTheInstallRecordOnlyForYtDlpAndOnlyToAFile) {
  auto tools = TempDir::create("tools-folder");
  ASSERT_TRUE(tools) << tools.error();
  const YtDlpInstall record{"yt-dlp-1", "yt-dlp", "ab", "t"};
  ASSERT_TRUE(write_text_file(*tools / "yt-dlp.json", install_record_text(record)));
  // The record names a folder that does not exist yet, so the flat path is the answer, even though
  // no file is there either: a candidate is a path to try, not a promise.
  EXPECT_EQ(managed_tool_candidate(tools->path(), ToolKind::yt_dlp), *tools / "yt-dlp") << "the build is gone";
  // Puts a folder where the program should be, so a check for mere existence would wrongly follow
  // the record.
  std::filesystem::create_directories(*tools / "yt-dlp-1" / "yt-dlp");
  EXPECT_EQ(managed_tool_candidate(tools->path(), ToolKind::yt_dlp), *tools / "yt-dlp") << "a folder is no program";
  std::filesystem::remove(*tools / "yt-dlp-1" / "yt-dlp");
  ASSERT_TRUE(write_text_file(*tools / "yt-dlp-1" / "yt-dlp", "#!/bin/sh\n"));
  EXPECT_EQ(managed_tool_candidate(tools->path(), ToolKind::yt_dlp), *tools / "yt-dlp-1" / "yt-dlp");
  // The record and its build are both in place by now, and the other kinds must still ignore them.
  for (const auto kind : {ToolKind::ffmpeg, ToolKind::ffprobe, ToolKind::deno}) {
    EXPECT_EQ(managed_tool_candidate(tools->path(), kind), managed_tool_path(tools->path(), kind));
  }
}

TEST(ChecksumFile, FindsTheFirstWordOfSixtyFourHexDigits) {
  const std::string upper(64, 'A');
  EXPECT_EQ(find_sha256_hex(upper + "  deno-x86_64.zip\n"), std::string(64, 'a'));
  // The middle word has the right length, but `g` is no hex digit; the words around it are too
  // short.
  EXPECT_EQ(find_sha256_hex("short " + std::string(63, 'a') + "g other"), std::nullopt);
  EXPECT_EQ(find_sha256_hex(std::string(63, 'a') + "g"), std::nullopt);
  // U+3000 is white space outside ASCII: splitting at ASCII blanks alone would join `name` to the
  // digits and find nothing.
  EXPECT_EQ(find_sha256_hex("name\u3000" + std::string(64, 'b')), std::string(64, 'b'));
  EXPECT_EQ(find_sha256_hex(""), std::nullopt);
}

}  // namespace
}  // namespace nuvex::video::tools
