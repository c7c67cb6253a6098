/*
 * Runs real shell scripts through run_tool and spawn_in_job and checks both the reported outcome
 * and which processes are left alive. The timing tests run the tool on a second thread, wait for a
 * marker file that holds the script's pids, then trigger the limit or the stop and look the pids
 * up in /proc. With a manual clock, long limits pass at once; the processes themselves still live
 * in real time, so their deaths are polled for.
 */
#include "nuvex-video/process/run_tool.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <ostream>
#include <string>

#include "nuvex-video/process/detail/process_tree.hpp"
#include "nuvex-video/process/forward_lines.hpp"
#include "nuvex-video/process/tool_command.hpp"
#include "testing/fixtures/proc_table.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::process {
namespace {

using namespace std::chrono_literals;
using testing::fixtures::eventually;
using testing::fixtures::TempDir;
using tools::ToolKind;

// The outcome of a run as one comparable text.
std::string described(const std::expected<ToolOutput, errors::VideoError>& run) {
  if (!run) return run.error().message();
  const auto stream = [](const std::string& bytes) {
    // Long output is reduced to its length, so a failing 4 MiB row prints a short message.
    return bytes.size() > 64 ? std::to_string(bytes.size()) + " bytes" : "'" + bytes + "'";
  };
  return "status " + std::to_string(run->status) + ", out " + stream(run->stdout) + ", err " + stream(run->stderr);
}

struct RunCase {
  const char* name;
  const char* program;
  const char* script;
  const char* outcome;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ShellFakes : public ::testing::TestWithParam<RunCase> {};

TEST_P(ShellFakes, RunToTheirEnd) {
  const auto& c = GetParam();
  EXPECT_EQ(described(run_tool(ToolKind::yt_dlp, c.program, {"-c", c.script}, 60s)), c.outcome);
}

// Each stream of the first row is 4 * 1024 * 1024 = 4194304 bytes, far more than a pipe holds by
// default, so both must be drained while the tool runs. A death by signal is reported as 128 plus
// the signal number: 128 + 9 = 137. In the Python row, cat ends at once because standard input is
// empty.
const RunCase kRuns[] = {
    // Standard error fills first: a reader that waited for standard output's end would stall.
    {"four_mib_on_each_stream", "/bin/sh", "head -c 4194304 /dev/zero >&2; head -c 4194304 /dev/zero",
     "status 0, out 4194304 bytes, err 4194304 bytes"},
    {"exit_code_and_error_text", "/bin/sh", "echo oops >&2; exit 3", "status 3, out '', err 'oops\n'"},
    {"death_by_sigkill_is_137", "/bin/sh", "kill -9 $$", "status 137, out '', err ''"},
    {"python_texts_in_utf8_and_nothing_on_stdin", "/bin/sh", "echo $PYTHONUTF8 $PYTHONIOENCODING; cat; echo end",
     "status 0, out '1 utf-8\nend\n', err ''"},
    {"missing_program", "/nonexistent/yt-dlp", "", "I/O error: No such file or directory"},
};
INSTANTIATE_TEST_SUITE_P(Rows, ShellFakes, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// A script that writes "<its pid> <its last background pid>" to `marker` once it is under way.
std::string announcing(const std::filesystem::path& marker, const std::string& before, const std::string& after) {
  // Single quotes keep spaces in the path from splitting it in the shell; the path itself must not
  // contain one.
  const std::string file = "'" + marker.string() + "'";
  // The pids go to a temporary name first and the rename puts them in place in one step, so a test
  // that sees the marker can read both numbers. `before` has to end in its own separator, such as
  // "&", since only a space follows it.
  return before + " echo $$ $! > " + file + ".tmp; mv " + file + ".tmp " + file + "; " + after;
}

// Call it once the marker exists; without the file both pids are 0.
std::pair<pid_t, pid_t> announced(const std::filesystem::path& marker) {
  std::ifstream in(marker);
  pid_t self = 0;
  pid_t background = 0;
  in >> self >> background;
  return {self, background};
}

TEST(RunTool, TheLimitOnTheClockKillsTheWholeGroup) {
  auto dir = TempDir::create("run-tool");
  ASSERT_TRUE(dir) << dir.error();
  const auto marker = *dir / "started";
  concurrency::ManualClock clock;
  // run_tool blocks until the run is over, so it gets its own thread while this one moves the
  // clock.
  auto running = std::async(std::launch::async, [&] {
    return run_tool(ToolKind::yt_dlp, "/bin/sh", {"-c", announcing(marker, "sleep 600 &", "wait")}, 1s, {}, clock);
  });
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  // Advancing before the run waits on the clock could let it count its limit from the later time,
  // and nothing would move the clock again.
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(2s);
  const auto run = running.get();
  ASSERT_FALSE(run);
  // The text names the limit of 1s, not the 2s that the clock moved.
  EXPECT_EQ(run.error().message(), "yt-dlp failed: timed out after 1s");
  const auto* failed = run.error().get_if<errors::VideoError::ToolFailed>();
  ASSERT_NE(failed, nullptr);
  EXPECT_FALSE(failed->code);
  const auto [leader, sleeper] = announced(marker);
  // The shell's pid doubles as the group id, because the tool leads its own group. Signals take
  // effect a little later, hence the polling.
  EXPECT_TRUE(eventually([&, leader = leader] { return testing::fixtures::live_members_of_group(leader).empty(); }));
  // The sleeper was in that group, so one look is enough once the group has no live member.
  EXPECT_TRUE(testing::fixtures::ended(sleeper));
}

TEST(RunTool, AGrandchildHoldingThePipesIsWaitedForUntilTheLimit) {
  auto dir = TempDir::create("run-tool");
  ASSERT_TRUE(dir) << dir.error();
  const auto marker = *dir / "started";
  concurrency::ManualClock clock;
  auto running = std::async(std::launch::async, [&] {
    // The subshell inherits the output pipes and its pid is what $! gives. The shell exits at once
    // with 0, yet the pipes stay open as long as the subshell or its sleep lives.
    return run_tool(ToolKind::ffmpeg, "/bin/sh", {"-c", announcing(marker, "(sleep 600; echo late) &", "exit 0")}, 60s,
                    {}, clock);
  });
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  const auto [leader, holder] = announced(marker);
  // A zombie counts as ended, so this holds whether or not run_tool has already collected the exit
  // status.
  ASSERT_TRUE(eventually([&, leader = leader] { return testing::fixtures::ended(leader); })) << "the tool itself has exited";
  ASSERT_TRUE(clock.wait_blocked(1));
  EXPECT_EQ(running.wait_for(0s), std::future_status::timeout) << "the open pipes keep the run waiting";
  EXPECT_FALSE(testing::fixtures::ended(holder));
  clock.advance(61s);
  EXPECT_EQ(described(running.get()), "ffmpeg failed: timed out after 60s");
  EXPECT_TRUE(eventually([&, holder = holder] { return testing::fixtures::ended(holder); }));
}

TEST(RunTool, AStopKillsTheGroupAndCancels) {
  auto dir = TempDir::create("run-tool");
  ASSERT_TRUE(dir) << dir.error();
  const auto marker = *dir / "started";
  std::stop_source stop;
  auto running = std::async(std::launch::async, [&] {
    // No manual clock here: the real limit is an hour away, so only the stop can end the run in
    // time.
    return run_tool(ToolKind::yt_dlp, "/bin/sh", {"-c", announcing(marker, "sleep 600 &", "wait")}, 3600s,
                    stop.get_token());
  });
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  stop.request_stop();
  const auto run = running.get();
  ASSERT_FALSE(run);
  // A stop is reported as its own kind of error, apart from the ToolFailed of a time-out.
  EXPECT_TRUE(run.error().is<errors::VideoError::Cancelled>());
  const auto [leader, sleeper] = announced(marker);
  EXPECT_TRUE(eventually([&, leader = leader] { return testing::fixtures::live_members_of_group(leader).empty(); }));
  EXPECT_TRUE(testing::fixtures::ended(sleeper));
}

TEST(ToolProcess, WithoutAGroupKillTreeEndsTheDescendantsFoundInProc) {
  auto command = tool_command("/bin/sh");
  // The shell stays in the test's own process group, so a signal to the group would hit the test
  // too. kill_tree has to find the descendants one by one.
  command.grouping = platform::ProcessGrouping::inherited;
  command.args = {"-c", "sleep 600 & echo $!; sleep 600 & echo $!; wait"};
  auto tool = spawn_in_job(command);
  ASSERT_TRUE(tool) << tool.error().message();
  EXPECT_FALSE(tool->has_group());
  auto [lines, received] = concurrency::make_channel<std::string>();
  auto forwarder = spawn_forward_lines("test-lines", tool->take_stdout(), std::move(lines));
  ASSERT_TRUE(forwarder);
  std::vector<pid_t> sleepers;
  // Each sleep's pid arrives as a line of its own. Having both before the kill shows that both
  // were started.
  for (int i = 0; i < 2; ++i) {
    auto line = received.recv_for(concurrency::steady_clock(), 10s);
    ASSERT_TRUE(line);
    sleepers.push_back(std::stoi(*line));
  }
  tool->kill_tree();
  for (const pid_t sleeper : sleepers) {
    EXPECT_TRUE(eventually([&] { return testing::fixtures::ended(sleeper); })) << sleeper;
  }
  // The sleeps inherited the shell's standard output, so the forwarder meets the end of the pipe
  // only after all its holders are gone.
  EXPECT_TRUE(forwarder->wait());
}

TEST(ToolProcess, KillTreeAfterTheExitIsQuiet) {
  auto command = tool_command("/bin/sh");
  command.args = {"-c", "echo done"};
  auto tool = spawn_in_job(command);
  ASSERT_TRUE(tool);
  auto output = tool->wait_with_output();
  ASSERT_TRUE(output);
  EXPECT_EQ(output->stdout, "done\n");
  // The second call checks that repeating is harmless too. There is no result to compare: the
  // calls just have to return.
  tool->kill_tree();
  tool->kill_tree();
}

// The tool dies with the thread that started it, even when that program is killed outright.
TEST(ToolProcess, AKilledHelperLeavesNoToolBehind) {
  const pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  // The forked child must leave through _exit, or it would carry on as a second copy of the test
  // runner.
  if (helper == 0) {
    (void)run_tool(ToolKind::yt_dlp, "/bin/sleep", {"600"}, 3600s);
    ::_exit(0);
  }
  pid_t sleeper = 0;
  // The result is kept and asserted only after the helper has been killed and reaped, since a
  // failed ASSERT returns at once and would leave the helper running.
  const bool found = eventually([&] {
    for (const pid_t child : detail::descendants_of(helper)) {
      std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
      std::string name;
      // Between fork and exec a child still carries the helper's name. Waiting for "sleep" makes
      // sure the tool itself is running before the helper is killed.
      if (comm >> name && name == "sleep") {
        sleeper = child;
        return true;
      }
    }
    return false;
  });
  ::kill(helper, SIGKILL);
  ::waitpid(helper, nullptr, 0);
  ASSERT_TRUE(found);
  EXPECT_TRUE(eventually([&] { return testing::fixtures::ended(sleeper); }));
}

}  // namespace
}  // namespace nuvex::video::process
