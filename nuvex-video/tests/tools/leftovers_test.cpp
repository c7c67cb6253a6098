/*
 * Fills a temporary tools folder, runs one of the cleanup functions on it and compares the
 * complete set of names left. Comparing the whole set catches both a leftover that stayed and a
 * file that should not have gone. A table for safe_name checks how characters are replaced.
 */
#include "nuvex-video/tools/leftovers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "nuvex-video/tools/install_record.hpp"
#include "nuvex-video/tools/safe_name.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::tools {
namespace {

namespace fs = std::filesystem;
using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;

// Lists direct children only. The set makes the result independent of the directory iteration
// order, which is unspecified.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A failed ASSERT in here returns from this helper only; the calling test is marked failed but
// goes on.
void touch(const fs::path& path) { ASSERT_TRUE(write_text_file(path, "x").has_value()) << path; }

void write_record(const fs::path& tools, const std::string& dir) {
  // Pruning looks for this program inside the recorded folder, so tests that expect removals must
  // create it under the same name.
  const YtDlpInstall record{.dir = dir, .exe = "yt-dlp_linux", .sha256 = std::string(64, 'a'), .tag = "t"};
  ASSERT_TRUE(write_text_file(tools / "yt-dlp.json", install_record_text(record)).has_value());
}

// Replacement goes by character, not by byte: the three bytes of \xE2\x82\xAC become one
// underscore, and the "_1" after it makes "__1". A stray invalid byte also becomes one underscore.
TEST(SafeName, KeepsTheSafeSetAndReplacesEachOtherCharacterOnce) {
  const struct {
    std::string_view in;
    std::string_view out;
  } rows[] = {
      {"yt-dlp-2025.11.12", "yt-dlp-2025.11.12"},
      {"a b/c", "a_b_c"},
      {"\xC3\xA9x", "_x"},           // one accented letter
      {"C:\\x", "C__x"},
      {"yt-dlp-\xE2\x82\xAC_1", "yt-dlp-__1"},  // a three-byte character
      {"a\xFFz", "a_z"},             // an invalid byte
  };
  for (const auto& row : rows) EXPECT_EQ(safe_name(row.in), row.out) << row.in;
}

TEST(CleanupToolLeftovers, RemovesAsideCopiesAndStagingNamesOnly) {
  auto dir = TempDir::create("leftovers").value();
  const fs::path tools = dir.path();
  touch(tools / "yt-dlp.old-3");
  // Has contents, so removing it must be recursive.
  fs::create_directories(tools / "bin.old-0" / "inner");
  touch(tools / "bin.old-0" / "inner" / "f");
  fs::create_directories(tools / ".yt-dlp-2025.11.12.4242-51800-0.part" / "_internal");
  touch(tools / ".yt-dlp-2025.11.12.4242-51800-0.part" / "_internal" / "lib.so");
  // The bare ".part" is removed, whereas notes.part below stays because it lacks the leading dot.
  touch(tools / ".part");
  touch(tools / "notes.part");
  touch(tools / ".ffmpeg.1-2-3.part");
  touch(tools / "ffmpeg");
  touch(tools / "yt-dlp.json");
  cleanup_tool_leftovers(tools);
  EXPECT_EQ(names_in(tools), (std::set<std::string>{"notes.part", "yt-dlp.json", "ffmpeg"}));
}

TEST(CleanupToolLeftovers, AMissingFolderIsLeftAlone) {
  auto dir = TempDir::create("leftovers").value();
  cleanup_tool_leftovers(dir / "tools");
  EXPECT_FALSE(fs::exists(dir / "tools"));
}

TEST(PruneOldYtDlpInstalls, KeepsTheRecordedBuildAndRemovesTheOthers) {
  auto dir = TempDir::create("prune").value();
  const fs::path tools = dir.path();
  // yt-dlp-2-1 begins with the recorded name yt-dlp-2, so comparing by prefix would wrongly keep
  // it.
  for (const char* build : {"yt-dlp-1", "yt-dlp-2", "yt-dlp-2-1"}) {
    fs::create_directories(tools / build);
    touch(tools / build / "yt-dlp_linux");
  }
  // This plain file is removed as well, since the recorded build holds its own program.
  touch(tools / "yt-dlp");
  touch(tools / "yt-dlp-notes");  // a file, not a build folder
  // The link stays even though the folder it points to is removed.
  fs::create_symlink(tools / "yt-dlp-1", tools / "yt-dlp-link");
  write_record(tools, "yt-dlp-2");
  prune_old_ytdlp_installs(tools);
  EXPECT_EQ(names_in(tools), (std::set<std::string>{"yt-dlp-2", "yt-dlp-notes", "yt-dlp-link", "yt-dlp.json"}));
}

TEST(PruneOldYtDlpInstalls, RemovesNothingWithoutARecordedProgram) {
  auto dir = TempDir::create("prune").value();
  const fs::path tools = dir.path();
  fs::create_directories(tools / "yt-dlp-1");
  touch(tools / "yt-dlp");
  // Three calls in a row meet three states, and none may remove anything: no record, a record
  // without its program, and a folder in the program's place. The last set-up step also creates
  // yt-dlp-2, hence its place in the expected set.
  prune_old_ytdlp_installs(tools);  // no record
  write_record(tools, "yt-dlp-2");  // a record whose program is missing
  prune_old_ytdlp_installs(tools);
  fs::create_directories(tools / "yt-dlp-2" / "yt-dlp_linux");  // ... or a folder
  prune_old_ytdlp_installs(tools);
  EXPECT_EQ(names_in(tools), (std::set<std::string>{"yt-dlp-1", "yt-dlp-2", "yt-dlp", "yt-dlp.json"}));
}

}  // namespace
}  // namespace nuvex::video::tools
