/*
 * Runs real shell scripts through run_captured and checks what comes back: both output streams,
 * the exit status and whether the time limit struck. Other tests look at the child from inside,
 * through /proc, to see which descriptors and process group it got. The time limit is driven by a
 * ManualClock, so no test waits for it in real time.
 */
#include "nuvex-base/platform/process/captured_run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "support/child_table.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::platform {
namespace {

using testing::fixtures::eventually;
using testing::fixtures::read_text_file;
using testing::fixtures::TempDir;

ProcessSpec shell(std::string script) { return ProcessSpec{"/bin/sh", {"-c", std::move(script)}}; }

TEST(CapturedRun, KeepsBothStreamsApartWithTheExitCode) {
  auto run = run_captured(shell("echo out; echo err >&2; echo more; exit 3"));
  ASSERT_TRUE(run) << run.error().message();
  EXPECT_EQ(run->out, "out\nmore\n");
  EXPECT_EQ(run->err, "err\n");
  EXPECT_EQ(run->status, (ExitStatus{3, std::nullopt}));
  EXPECT_FALSE(run->timed_out);
}

// A descriptor the program holds without close-on-exec (as a library may leave one) is closed in
// the child: a started program never keeps a connection or file of the program open.
TEST(CapturedRun, TheChildGetsNoDescriptorOfTheProgramBeyondItsStreams) {
  auto folder = TempDir::create("inherited");
  ASSERT_TRUE(folder);
  const int plain = ::open((folder->path() / "held").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(plain, 0);
  // F_DUPFD gives the lowest free descriptor from 200 up and leaves close-on-exec off. The high
  // number keeps it clear of the low ones the shell opens for itself.
  const int high = ::fcntl(plain, F_DUPFD, 200);
  ASSERT_GE(high, 200);
  const std::string fd = std::to_string(high);
  auto run = run_captured(shell("[ -e /proc/self/fd/" + fd + " ] && echo kept || echo closed"));
  ::close(high);
  ::close(plain);
  ASSERT_TRUE(run) << run.error().message();
  EXPECT_EQ(run->out, "closed\n");
}

TEST(CapturedRun, TheChildReadsNothingAndLeadsItsOwnGroup) {
  // The cat ends at once only if standard input is at its end. The fifth field of /proc/$$/stat is
  // the process group, and the last test makes the script succeed only if that equals the shell's
  // own id.
  auto run = run_captured(
      shell("cat; readlink /proc/self/fd/0; read -r _ _ _ _ group _ < /proc/$$/stat; [ \"$group\" = \"$$\" ]"));
  ASSERT_TRUE(run) << run.error().message();
  EXPECT_EQ(run->out, "/dev/null\n");
  EXPECT_TRUE(run->status.success()) << run->status.text();
}

TEST(CapturedRun, OutputBeyondTheLimitIsReadAwaySoTheWriterNeverBlocks) {
  CaptureOptions options;
  options.stream_limit = 1000;
  // Three million bytes are more than a pipe holds by default, so a reader that stopped at the
  // limit of 1000 would leave head blocked and the run would not end.
  auto run = run_captured(shell("head -c 3000000 /dev/zero; head -c 5000 /dev/zero >&2; echo done"), options);
  ASSERT_TRUE(run) << run.error().message();
  EXPECT_EQ(run->out.size(), 1000U);
  EXPECT_EQ(run->err.size(), 1000U);
  EXPECT_TRUE(run->status.success());
}

TEST(CapturedRun, AProgramThatCannotStartIsAnErrorNamingIt) {
  auto run = run_captured(ProcessSpec{"/nonexistent/scanner", {}});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().message(), "/nonexistent/scanner: No such file or directory");
}

// The background sleep inherits both pipes and keeps them open for 1000 seconds, so waiting for
// their end would hold the run. The script prints the sleep's process id so that the test can kill
// it afterwards.
TEST(CapturedRun, AGrandchildKeepingThePipesDoesNotHoldTheRun) {
  auto run = run_captured(shell("sleep 1000 & echo $!"));
  ASSERT_TRUE(run) << run.error().message();
  EXPECT_TRUE(run->status.success());
  const auto grandchild = std::stoi(run->out);
  ::kill(grandchild, SIGKILL);
}

TEST(CapturedRun, TheTimeLimitKillsTheWholeGroup) {
  auto dir = TempDir::create("captured-run");
  ASSERT_TRUE(dir) << dir.error();
  const auto marker = *dir / "started";
  concurrency::ManualClock clock;
  CaptureOptions options;
  options.clock = &clock;
  options.time_limit = std::chrono::seconds(1);
  // run_captured blocks until the script ends, so it runs on another thread while this one moves
  // the clock. The script writes the process id to a .tmp file and renames it, so the marker is
  // complete as soon as it exists.
  auto running = std::async(std::launch::async, [&] {
    return run_captured(shell("sleep 1000 & echo $! > '" + marker.string() + ".tmp'; mv '" + marker.string() +
                              ".tmp' '" + marker.string() + "'; wait"),
                        options);
  });
  // The clock may move only after this: an earlier kill could strike before the grandchild's id is
  // recorded.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  clock.advance(std::chrono::seconds(2));
  auto run = running.get();
  ASSERT_TRUE(run) << run.error().message();
  EXPECT_TRUE(run->timed_out);
  EXPECT_EQ(run->status.signal, SIGKILL);
  const auto grandchild = std::stoi(*read_text_file(marker));
  EXPECT_TRUE(eventually([&] {
    const auto state = test::process_state(grandchild);
    // A zombie counts as dead: it has ended and only waits for its parent to collect it.
    return !state || *state == 'Z';
  })) << "the scanner's own children die with it";
}

}  // namespace
}  // namespace nuvex::platform
