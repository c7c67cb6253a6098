/*
 * Runs the invoke program as a child process on folders inside one temporary directory, feeds it
 * three JSON commands on standard input and checks the three reply lines. The switch must be
 * stored before the launch, and its key file is looked for only after the run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/tests/testbridge/support/sealed_session.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::app::relay {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;

// vandu-invoke brings the relay up as the program does: the stored "relay-enabled" = "1" turns
// the switch on, the snapshot is the running relay's, and a sub-command's change shows in the next.
TEST(InvokeRelay, TheStoredSwitchIsOnAndTheSnapshotIsTheRelays) {
  auto dir = TempDir::create("invoke-relay").value();
  testbridge::testing::seal_stored_value(dir.path() / "state", "relay-enabled", "1");
  const fs::path calls = dir.path() / "calls";
  std::ofstream(calls) << R"({"cmd":"relay_snapshot"})" "\n"
                       << R"({"cmd":"relay_command","args":{"command":"disable"}})" "\n"
                       << R"({"cmd":"relay_snapshot"})" "\n";
  // The shell takes the calls file as $0 and redirects it to standard input; the remaining
  // arguments are the command that exec puts in the shell's place, so the exit code is that
  // command's. The env settings keep state and home inside the temporary directory.
  auto run = nuvex::testing::launchers::run_command(
      {"sh", "-c", R"(exec "$@" < "$0")", calls.string(), "env", "XDG_STATE_HOME=" + (dir.path() / "state").string(),
       "HOME=" + (dir.path() / "home").string(), VANDU_INVOKE, "--data-dir", (dir.path() / "data").string(),
       "--download-dir", (dir.path() / "dl").string()});
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(run->exit_code, 0) << run->err;
  // Replies are read by position, one line for each command in the order sent.
  std::istringstream lines(run->out);
  std::string first, disabled, second;
  std::getline(lines, first);
  std::getline(lines, disabled);
  std::getline(lines, second);
  EXPECT_TRUE(first.starts_with(R"({"ok":true,"value":{"source":"native",)")) << first;
  EXPECT_NE(first.find(R"("link":"disconnected","enabled":true,)"), std::string::npos) << first;
  EXPECT_EQ(disabled, R"({"ok":true,"value":null})");
  EXPECT_NE(second.find(R"("enabled":false,)"), std::string::npos) << second;
  EXPECT_FALSE(fs::exists(account::key_file_path(testbridge::testing::account_folder(dir.path() / "state"), "relay-enabled")))
      << "disable forgets the stored switch";
}

}  // namespace
}  // namespace nuvex::app::relay
