#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "nuvex-engine/tests/transfer/support/fetch_tool.hpp"
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

// vandu-fetch's segmented mode as a user runs it, against nginx: many connections, a pause at a
// share with its resume state, a process killed again and again that resumes each time from the
// last checkpoint it wrote, and one killed before its first checkpoint.
namespace nuvex::engine::transfer {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
namespace launchers = nuvex::testing::launchers;
using records::ResumeState;

const fs::path kTool = test::fetch_tool();
using test::confirmed;
using test::fetch;
using test::read_state;
using test::StateWatch;
using test::tool_args;
using test::write_state;

// Whether a request asked only for bytes that `state` had not confirmed.
bool asks_only_unconfirmed(const ResumeState& state, const test::LoggedRange& range) {
  const std::uint64_t last = range.last.value_or(*state.total_size - 1);
  for (const auto& s : state.segments) {
    if (s.pos <= range.first && last < s.end) return true;
  }
  return false;
}

// A content file served by nginx from the fixture cache.
struct Served {
  fixtures::ContentFile file;
  std::string url;
};

#define SERVE_OR_SKIP(served, nginx, size, seed)                                                   \
  if (!fs::exists(kTool)) GTEST_SKIP() << "vandu-fetch is not built: " << kTool;                   \
  auto served##_file = fixtures::content_file(size, seed);                                         \
  ASSERT_TRUE(served##_file.has_value()) << served##_file.error();                                 \
  NUVEX_LAUNCH_OR_SKIP(nginx, launchers::Nginx::start({.root = served##_file->path.parent_path()})); \
  const Served served{*served##_file, nginx.url("/" + served##_file->path.filename().string())}

TEST(SegmentedFetch, EightConnectionsFetchOneGibibyteWithTheRightDigest) {
  SERVE_OR_SKIP(served, nginx, 1024 * MiB, 1);
  auto out = std::move(fixtures::TempDir::create("fetch-c8").value());

  auto ran = fetch(served.url, out.path(), {"-c", "8", "-n", "big.bin", "--checksum", "sha256:" + served.file.sha256});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(fixtures::sha256_file_hex(out / "big.bin").value_or(""), served.file.sha256);
  EXPECT_FALSE(fs::exists(out / "big.bin.vandupart"));
  EXPECT_GT(test::access_log_ranges(nginx.folder() / "access.log", "/" + served.file.path.filename().string()).size(),
            8u);
}

// --stop-after pauses at the share asked (within a block) every time, keeps the connection count
// in the state file, and the same line run again resumes and completes (the share holds only
// for the first run).
TEST(SegmentedFetch, StopAfterFortyPercentThenResumeGivesTheRightDigest) {
  SERVE_OR_SKIP(served, nginx, 1024 * MiB, 1);
  auto out = std::move(fixtures::TempDir::create("fetch-stop").value());
  const fs::path state_file = out / "state.json";
  const std::vector<std::string> line = {"-c", "8", "-n", "big.bin", "--stop-after", "40%", "--resume-state",
                                         state_file.string()};

  std::optional<ResumeState> state;
  for (int run = 0; run < 10; ++run) {
    fs::remove(state_file);
    fs::remove(out / "big.bin.vandupart");
    auto stopped = fetch(served.url, out.path(), line);
    ASSERT_EQ(stopped.exit_code, 3) << stopped.err;
    EXPECT_NE(stopped.err.find("resume with: vandu-fetch --resume-state " + state_file.string()), std::string::npos)
        << stopped.err;
    state = read_state(state_file);
    ASSERT_TRUE(state.has_value());
    const double share = static_cast<double>(confirmed(*state)) / static_cast<double>(served.file.size);
    EXPECT_GE(share, 0.39) << "run " << run;
    EXPECT_LE(share, 0.42) << "run " << run;
  }
  EXPECT_EQ(state->final_path, out / "big.bin");
  EXPECT_TRUE(fs::exists(state->part_path));
  EXPECT_FALSE(fs::exists(out / "big.bin"));
  const auto saved = json::parse(fixtures::read_text_file(state_file).value_or(""));
  ASSERT_TRUE(saved.has_value());
  ASSERT_NE(saved->find("connections"), nullptr);
  EXPECT_EQ(saved->find("connections")->as_u64() ? *saved->find("connections")->as_u64() : 0u, 8u);

  auto resumed = fetch(served.url, out.path(), line);  // the same line again: the share was the first run's
  ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
  EXPECT_EQ(fixtures::sha256_file_hex(out / "big.bin").value_or(""), served.file.sha256);
  EXPECT_FALSE(fs::exists(state_file));
  EXPECT_FALSE(fs::exists(state->part_path));
}

// Ten times the process is killed (SIGKILL) once its checkpoints show a random amount of new
// progress, and started again from the state file it left. Each run's address carries its number
// in the query (edited into the state before the run), so the access log tells which requests
// each run sent: every one of them asks only for bytes the state it resumed from had not
// confirmed.
//
// A run moves on past its kill point before the kill lands (the limiter's burst at its start, the
// checkpoint interval, a slow harness), by an amount that grows with its speed. So each kill point
// and each run's speed limit are a share of what is left (a kill between 1/20 and 1/8 of it, at a
// quarter of it a second): the download cannot end before the tenth kill, however slow the machine.
TEST(SegmentedFetch, KilledTenTimesResumesEachTimeFromItsLastCheckpoint) {
  SERVE_OR_SKIP(served, nginx, 256 * MiB, 2);
  auto out = std::move(fixtures::TempDir::create("fetch-kill").value());
  const fs::path state_file = out / "state.json";
  const fs::path stderr_file = out / "stderr.txt";
  const fs::path log = nginx.folder() / "access.log";
  const std::string path = "/" + served.file.path.filename().string();
  const auto seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  StateWatch watch(state_file);

  std::optional<ResumeState> saved;  // what the next run resumes from
  for (int run = 0; run <= 10; ++run) {
    const std::string tagged = path + "?run=" + std::to_string(run);
    if (saved) {
      saved->url = nginx.url(tagged);
      saved->final_url = saved->url;
      write_state(state_file, *saved);
    }
    const std::uint64_t done = saved ? confirmed(*saved) : 0;
    ASSERT_LT(done, served.file.size) << "run " << run;
    const std::uint64_t remaining = served.file.size - done;
    const std::vector<std::string> options = {"-c", "8", "-n", "big.bin", "--limit",
                                              std::to_string(std::max(remaining / 4, MiB)), "--checkpoint-ms", "50",
                                              "--resume-state", state_file.string()};
    const auto argv = tool_args(saved ? "" : nginx.url(tagged), out.path(), options);
    if (run == 10) {
      auto last = launchers::run_command(argv, std::chrono::minutes(2));
      ASSERT_TRUE(last.has_value()) << last.error();
      ASSERT_EQ(last->exit_code, 0) << last->err;
    } else {
      const std::uint64_t kill_at = done + std::uniform_int_distribution<std::uint64_t>(remaining / 20, remaining / 8)(random);
      auto child = launchers::ChildProcess::spawn({.argv = argv, .stderr_path = stderr_file});
      ASSERT_TRUE(child.has_value()) << child.error();
      std::optional<ResumeState> seen;
      while (!seen || confirmed(*seen) < kill_at) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!watch.next(std::chrono::milliseconds(100))) {
          if (!child->running()) {
            FAIL() << "run " << run << " ended before its kill point (" << kill_at << " of " << served.file.size
                   << " bytes) with exit code " << child->wait(std::chrono::milliseconds(0)).value_or(-1)
                   << "; its standard error:\n"
                   << fixtures::read_text_file(stderr_file).value_or("(none)");
          }
          ASSERT_LT(std::chrono::steady_clock::now(), until) << "run " << run << " wrote no checkpoint in 30 s";
        }
        seen = read_state(state_file);
      }
      ASSERT_EQ(::kill(child->pid(), SIGKILL), 0);
      EXPECT_EQ(child->wait(std::chrono::seconds(10)), 128 + SIGKILL);
    }
    // Every request of this run stayed inside what its saved state left to fetch.
    // (nginx logs a request when it ends, so the lines of a killed run may come a little later.)
    if (saved) {
      EXPECT_TRUE(fixtures::eventually([&] { return !test::access_log_ranges(log, tagged).empty(); })) << "run " << run;
      const auto ranges = test::access_log_ranges(log, tagged);
      for (const auto& r : ranges) {
        EXPECT_TRUE(asks_only_unconfirmed(*saved, r))
            << "run " << run << " asked for " << r.first << "-" << (r.last ? std::to_string(*r.last) : "");
      }
    }
    if (run == 10) break;
    auto left = read_state(state_file);
    ASSERT_TRUE(left.has_value()) << "run " << run;
    if (saved) {
      EXPECT_GE(confirmed(*left), confirmed(*saved)) << "run " << run << " lost confirmed bytes";
    }
    saved = std::move(left);
  }

  EXPECT_EQ(fixtures::sha256_file_hex(out / "big.bin").value_or(""), served.file.sha256);
  EXPECT_FALSE(fs::exists(state_file));
  EXPECT_FALSE(fs::exists(out / "big.bin.vandupart"));
}

// A process killed in its first second, long before its first regular checkpoint, has already
// saved its state: the state appears once the first answer has fixed the part file, and the run
// started again from it continues that part file instead of starting a second " (1)" download.
TEST(SegmentedFetch, KilledBeforeItsFirstCheckpointResumesItsOwnPartFile) {
  SERVE_OR_SKIP(served, nginx, 32 * MiB, 3);
  auto out = std::move(fixtures::TempDir::create("fetch-early-kill").value());
  const fs::path state_file = out / "state.json";
  const std::vector<std::string> options = {"-c", "4", "--limit", "8Mi", "--checkpoint-ms", "600000",
                                            "--resume-state", state_file.string()};
  StateWatch watch(state_file);
  auto child = launchers::ChildProcess::spawn(
      {.argv = tool_args(served.url, out.path(), options), .stderr_path = out / "stderr.txt"});
  ASSERT_TRUE(child.has_value()) << child.error();
  ASSERT_TRUE(watch.next(std::chrono::seconds(30))) << "no state before the first checkpoint";
  ASSERT_EQ(::kill(child->pid(), SIGKILL), 0);
  EXPECT_EQ(child->wait(std::chrono::seconds(10)), 128 + SIGKILL);

  const auto state = read_state(state_file);
  ASSERT_TRUE(state.has_value());
  const std::string name = served.file.path.filename().string();
  EXPECT_EQ(state->final_path, out / name);
  EXPECT_EQ(state->part_path, out / (name + ".vandupart"));
  EXPECT_TRUE(fs::exists(state->part_path));

  auto resumed = fetch("", out.path(), {"-c", "4", "--resume-state", state_file.string()});
  ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
  EXPECT_EQ(fixtures::sha256_file_hex(out / name).value_or(""), served.file.sha256);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out.path())) names.push_back(entry.path().filename().string());
  std::erase(names, "stderr.txt");
  EXPECT_EQ(names, std::vector<std::string>{name}) << "one download, no second part file";
}

}  // namespace
}  // namespace nuvex::engine::transfer
