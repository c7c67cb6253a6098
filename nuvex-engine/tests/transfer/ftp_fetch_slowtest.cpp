/*
 * Runs the vandu-fetch program as a child process against a local FTP server and judges it by exit
 * code, state file and final digest. The state file is the link between runs: one process leaves
 * it behind, the next continues from it, and the tests read it to measure confirmed progress. Both
 * tests skip when the tool is not built.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <random>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/tests/transfer/support/fetch_tool.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/vsftpd.hpp"

// vandu-fetch over FTP as a user runs it, against vsftpd: a pause at a share and its resume, and a
// process killed again and again that resumes each time from the last checkpoint it wrote.
namespace nuvex::engine::transfer {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
namespace launchers = nuvex::testing::launchers;
using records::ResumeState;
using test::confirmed;
using test::fetch;
using test::read_state;
// The content file copied to where vsftpd serves it.
std::optional<fixtures::ContentFile> serve(const launchers::Vsftpd& server, std::uint64_t size, std::uint64_t seed) {
  auto cached = fixtures::content_file(size, seed);
  // An ASSERT would need a function returning void, so the failure is recorded here and the empty
  // result makes the caller stop.
  EXPECT_TRUE(cached.has_value());
  if (!cached) return std::nullopt;
  fs::copy_file(cached->path, server.files() / "big.bin", fs::copy_options::overwrite_existing);
  // The server may read files under another account, so the copy must be readable by others.
  fs::permissions(server.files() / "big.bin", fs::perms::others_read, fs::perm_options::add);
  return *cached;
}

TEST(FtpFetch, StopAfterFortyPercentThenResumeGivesTheRightDigest) {
  if (!fs::exists(test::fetch_tool())) GTEST_SKIP() << "vandu-fetch is not built";
  NUVEX_LAUNCH_OR_SKIP(server, launchers::Vsftpd::start({}));
  const auto file = serve(server, 256 * MiB, 31);
  ASSERT_TRUE(file.has_value());
  auto out = std::move(fixtures::TempDir::create("ftp-fetch-stop").value());
  const fs::path state_file = out / "state.json";
  // Both runs use this same line. The second is already at its 40% stop point when it starts and
  // must still run to the end.
  const std::vector<std::string> line = {"-c", "8", "-n", "big.bin", "--stop-after", "40%", "--resume-state",
                                         state_file.string()};
  auto stopped = fetch(server.url("/big.bin"), out.path(), line);
  ASSERT_EQ(stopped.exit_code, 3) << stopped.err;
  const auto state = read_state(state_file);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->kind, records::ResumeKind::Ftp);
  const double share = static_cast<double>(confirmed(*state)) / static_cast<double>(file->size);
  // Of 256 MiB, 40% is 102.4 MiB; the range accepts about 99.8 to 115.2 MiB, as a running transfer
  // does not stop on an exact byte.
  EXPECT_GE(share, 0.39);
  EXPECT_LE(share, 0.45);
  EXPECT_FALSE(fs::exists(out / "big.bin"));

  auto resumed = fetch(server.url("/big.bin"), out.path(), line);
  ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
  EXPECT_EQ(fixtures::sha256_file_hex(out / "big.bin").value_or(""), file->sha256);
  EXPECT_FALSE(fs::exists(state->part_path));
}

// Five times the process is killed (SIGKILL) once its checkpoints show a random amount of new
// progress, and started again from the state file it left; the speed limit is a share of what is
// left, so the download cannot end before the fifth kill.
TEST(FtpFetch, KilledFiveTimesResumesEachTimeToTheRightDigest) {
  if (!fs::exists(test::fetch_tool())) GTEST_SKIP() << "vandu-fetch is not built";
  NUVEX_LAUNCH_OR_SKIP(server, launchers::Vsftpd::start({}));
  const auto file = serve(server, 128 * MiB, 32);
  ASSERT_TRUE(file.has_value());
  auto out = std::move(fixtures::TempDir::create("ftp-fetch-kill").value());
  const fs::path state_file = out / "state.json";
  const fs::path stderr_file = out / "stderr.txt";
  const auto seed = std::random_device{}();
  // Printed with a failure, so that the random kill points can be reproduced.
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  test::StateWatch watch(state_file);

  std::optional<ResumeState> saved;
  // Runs 0 to 4 are killed; run 5 is left to finish and leaves the loop.
  for (int run = 0; run <= 5; ++run) {
    const std::uint64_t done = saved ? confirmed(*saved) : 0;
    ASSERT_LT(done, file->size) << "run " << run;
    const std::uint64_t remaining = file->size - done;
    // In the first run 128 MiB remain, so the limit is 32 MiB a second and the kill point lies
    // between 6.4 and 16 MiB, well before the end. The floor of 1 MiB keeps a late run from
    // crawling.
    const std::vector<std::string> options = {"-c", "8", "-n", "big.bin", "--limit",
                                              std::to_string(std::max(remaining / 4, MiB)), "--checkpoint-ms", "50",
                                              "--resume-state", state_file.string()};
    // After the first run no address is passed, so the tool has to take it from the state file.
    const auto argv = test::tool_args(saved ? "" : server.url("/big.bin"), out.path(), options);
    if (run == 5) {
      auto last = launchers::run_command(argv, std::chrono::minutes(2));
      ASSERT_TRUE(last.has_value()) << last.error();
      ASSERT_EQ(last->exit_code, 0) << last->err;
      break;
    }
    const std::uint64_t kill_at = done + std::uniform_int_distribution<std::uint64_t>(remaining / 20, remaining / 8)(random);
    auto child = launchers::ChildProcess::spawn({.argv = argv, .stderr_path = stderr_file});
    ASSERT_TRUE(child.has_value()) << child.error();
    std::optional<ResumeState> seen;
    while (!seen || confirmed(*seen) < kill_at) {
      // The 30 seconds start again for each checkpoint, so a slow but steady download passes and a
      // stalled one fails.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!watch.next(std::chrono::milliseconds(100))) {
        if (!child->running()) {
          FAIL() << "run " << run << " ended before its kill point with exit code "
                 << child->wait(std::chrono::milliseconds(0)).value_or(-1) << "; its standard error:\n"
                 << fixtures::read_text_file(stderr_file).value_or("(none)");
        }
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "run " << run << " wrote no checkpoint in 30 s";
      }
      seen = read_state(state_file);
    }
    ASSERT_EQ(::kill(child->pid(), SIGKILL), 0);
    // A death by signal is reported in the shell's way, 128 plus the signal number: 137 for
    // SIGKILL.
    EXPECT_EQ(child->wait(std::chrono::seconds(10)), 128 + SIGKILL);
    // Read again after the process is gone, since it may have written another checkpoint between
    // the last look and the kill.
    auto left = read_state(state_file);
    ASSERT_TRUE(left.has_value()) << "run " << run;
    if (saved) {
      EXPECT_GE(confirmed(*left), confirmed(*saved)) << "run " << run << " lost confirmed bytes";
    }
    saved = std::move(left);
  }
  EXPECT_EQ(fixtures::sha256_file_hex(out / "big.bin").value_or(""), file->sha256);
  // A completed download removes its state file, so a later run cannot resume from it.
  EXPECT_FALSE(fs::exists(state_file));
}

}  // namespace
}  // namespace nuvex::engine::transfer
