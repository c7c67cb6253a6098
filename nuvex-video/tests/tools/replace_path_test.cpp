/*
 * Runs path replacement on real files in a fresh temporary folder and checks what is left there:
 * the new content at the target, the source gone, and an earlier target overwritten, moved aside
 * under an `.old-<number>` name, or put back. The cases go from a plain rename to a running
 * program, a folder in the way, a rename that fails halfway and a source that does not exist. The
 * failure halfway is provoked through detail::replace_path_with, which takes a callback; the other
 * replacements go through replace_path. The table of aside names needs no files at all.
 */
#include "nuvex-video/tools/replace_path.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>

#include "nuvex-video/tools/detail/replace_steps.hpp"
#include "testing/fixtures/temp_dir.hpp"

// POSIX leaves this declaration to the program; posix_spawn passes it on, so the child gets this
// process's environment.
extern char** environ;

namespace nuvex::video::tools {
namespace {

namespace fs = std::filesystem;
using testing::fixtures::read_text_file;
using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;

// `archive.tar.xz` loses only `.xz`. A leading dot starts a name, not an extension, so `.hidden`
// stays whole, while the last dot of `name.` is an empty extension and goes. `ffmpeg` and
// `ffmpeg.exe` give the same aside name for the same number, so only the number can keep them
// apart.
TEST(AsidePath, ReplacesOnlyTheLastExtension) {
  const struct {
    const char* target;
    const char* aside;
  } cases[] = {
      {"/t/ffmpeg", "/t/ffmpeg.old-7"},         {"/t/ffmpeg.exe", "/t/ffmpeg.old-7"},
      {"/t/archive.tar.xz", "/t/archive.tar.old-7"}, {"/t/bin", "/t/bin.old-7"},
      {"/t/.hidden", "/t/.hidden.old-7"},       {"/t/name.", "/t/name.old-7"},
  };
  for (const auto& c : cases) EXPECT_EQ(aside_path(c.target, 7), fs::path(c.aside)) << c.target;
}

TEST(ReplacePath, WithoutATargetItIsAPlainRename) {
  auto dir = TempDir::create("replace").value();
  ASSERT_TRUE(write_text_file(dir / "new", "v2").has_value());
  ASSERT_TRUE(replace_path(dir / "new", dir / "yt-dlp").has_value());
  EXPECT_EQ(read_text_file(dir / "yt-dlp").value(), "v2");
  EXPECT_FALSE(fs::exists(dir / "new"));
}

// On Linux a rename replaces a running program directly: the old one runs on from its inode.
TEST(ReplacePath, ARunningProgramIsReplacedDirectly) {
  auto dir = TempDir::create("replace").value();
  fs::copy_file("/bin/sleep", dir / "tool");
  ASSERT_TRUE(write_text_file(dir / "new", "v2").has_value());
  pid_t pid = 0;
  const std::string program = (dir / "tool").string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

  // The result is kept and checked only after the child is killed and reaped: a failing ASSERT
  // leaves the test at once and would let the sleeper run on.
  const auto replaced = replace_path(dir / "new", dir / "tool");
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(replaced.has_value()) << replaced.error().message();
  EXPECT_EQ(read_text_file(dir / "tool").value(), "v2");
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".old-"), std::string::npos) << entry.path();
  }
}

// A folder that holds files cannot be renamed over: it goes aside and stays for the clean-up.
TEST(ReplacePath, AFolderInTheWayIsMovedAsideUnderAFreshNumber) {
  auto dir = TempDir::create("replace").value();
  const std::regex aside_form(R"(bin\.old-(\d+))");
  std::vector<unsigned long> numbers;
  for (int round = 0; round < 2; ++round) {
    // Round 0 finds nothing to remove, which remove_all accepts; round 1 clears the file that
    // round 0 put at `bin`, so that a folder can take the name again.
    fs::remove_all(dir / "bin");
    fs::create_directory(dir / "bin");
    ASSERT_TRUE(write_text_file(dir / "bin" / "inside", "x").has_value());
    ASSERT_TRUE(write_text_file(dir / "new", "v" + std::to_string(round)).has_value());
    ASSERT_TRUE(replace_path(dir / "new", dir / "bin").has_value());
    EXPECT_EQ(read_text_file(dir / "bin").value(), "v" + std::to_string(round));
  }
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::smatch match;
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, match, aside_form)) {
      numbers.push_back(std::stoul(match[1].str()));
      // The folder was moved with its content, not emptied or made anew.
      EXPECT_TRUE(fs::exists(entry.path() / "inside"));
    }
  }
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_NE(numbers[0], numbers[1]);
}

TEST(ReplacePath, AFailedSecondRenamePutsTheOldTargetBack) {
  auto dir = TempDir::create("replace").value();
  fs::create_directory(dir / "ffprobe");
  ASSERT_TRUE(write_text_file(dir / "ffprobe" / "inside", "old").has_value());
  ASSERT_TRUE(write_text_file(dir / "new", "v2").has_value());
  // The callback deletes the source while the replacement is under way, so the rename of `new`
  // finds nothing to move and its error must reach the caller.
  const auto replaced = detail::replace_path_with(dir / "new", dir / "ffprobe", [&] { fs::remove(dir / "new"); });
  ASSERT_FALSE(replaced.has_value());
  EXPECT_EQ(replaced.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(read_text_file(dir / "ffprobe" / "inside").value(), "old") << "the working tool is back in place";
  // The old folder must be moved back, not copied: an aside name left here would be a second copy.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".old-"), std::string::npos) << entry.path();
  }
}

TEST(ReplacePath, AMissingSourceWithoutTargetGivesTheRenameError) {
  auto dir = TempDir::create("replace").value();
  const auto replaced = replace_path(dir / "absent", dir / "target");
  ASSERT_FALSE(replaced.has_value());
  EXPECT_EQ(replaced.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace nuvex::video::tools
