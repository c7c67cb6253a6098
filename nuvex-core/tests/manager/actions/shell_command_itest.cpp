/*
 * Runs real command lines through run_shell_command and looks at what they leave behind: a file
 * with the expected text, and no unreaped child processes. Success means only that the shell could
 * be started, not that the command has finished or worked, so results are polled for.
 */
#include "nuvex-core/manager/actions/shell_command.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::actions {
namespace {

using testing::fixtures::eventually;
using testing::fixtures::read_text_file;
using testing::fixtures::TempDir;

// How many children of this process exist now (a child not reaped stays as a zombie).
int children() {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    // Entries that are not processes, and processes that ended since the folder was listed, give
    // no line and are skipped.
    if (!std::getline(in, line)) continue;
    // The program name stands in parentheses and may itself contain spaces or ")", so the fields
    // are read after the last one: "12 (a) b) S 7" gives state S and parent 7.
    const auto paren = line.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream fields(line.substr(paren + 1));
    char state = 0;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == ::getpid()) ++count;
  }
  return count;
}

TEST(RunShellCommand, QuotesAndAmpersandsReachTheShellUnchanged) {
  auto dir = TempDir::create("shell-command");
  ASSERT_TRUE(dir) << dir.error();
  const auto marker = (*dir / "a b.txt").string();
  // One command line: a quoted word with a space, then "&&", then a second command in the background.
  const auto text = "printf '%s' \"it's done\" > '" + marker + ".tmp' && mv '" + marker + ".tmp' '" + marker +
                    "' & wait";
  ASSERT_TRUE(run_shell_command(text));
  // The text is written under a ".tmp" name and then renamed, so the marker appears only with its
  // full content and the read below cannot see half of it.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  EXPECT_EQ(read_text_file(marker).value_or(""), "it's done");
}

TEST(RunShellCommand, ManyRunsLeaveNoZombie) {
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(run_shell_command("true"));
  // The count covers the whole test process, so a child left by another test would fail this one
  // as well.
  EXPECT_TRUE(eventually([] { return children() == 0; })) << children() << " children left";
}

TEST(RunShellCommand, AnUnknownProgramInsideTheTextIsNoError) {
  EXPECT_TRUE(run_shell_command("no-such-program-anywhere --flag"));
}

}  // namespace
}  // namespace nuvex::core::manager::actions
