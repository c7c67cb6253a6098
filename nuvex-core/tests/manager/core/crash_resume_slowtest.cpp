#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "support/harness_run.hpp"
#include "support/raw_sql.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
namespace launchers = nuvex::testing::launchers;
using engine::records::ResumeState;

using testing::HarnessRun;
const fs::path kHarness = testing::core_harness_path();
constexpr std::uint64_t kSize = 256ULL * 1024 * 1024;
constexpr int kResumeKills = 10;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// The item's stored resume state; none before the first checkpoint wrote one (the state the row
// gets when the part file is made has no segments yet).
std::optional<ResumeState> stored_state(const fs::path& db, const std::string& id) {
  testing::RawSql sql(db);
  auto text = sql.text("SELECT resume FROM downloads WHERE id='" + id + "'");
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  if (!value) return std::nullopt;
  auto state = json::read_value<ResumeState>(*value);
  if (!state || state->segments.empty()) return std::nullopt;
  return *state;
}

// The bytes the state counts as done: the file's size less what its segments still have to fetch
// (a resumed job may cut its segments anew, so their starts move).
std::uint64_t done_bytes(const ResumeState& state) {
  std::uint64_t left = 0;
  for (const auto& segment : state.segments) left += segment.end > segment.pos ? segment.end - segment.pos : 0;
  return left < kSize ? kSize - left : 0;
}

// The start of every range asked for in the access log from byte `from` on. nginx writes a
// request's line when the request ends (sent whole, or its connection closed by a kill).
std::vector<std::uint64_t> range_starts(const fs::path& log, std::size_t from) {
  const std::string text = file_text(log);
  std::vector<std::uint64_t> starts;
  static const std::regex range(R"(range="bytes=([0-9]+)-)");
  const std::string tail = from < text.size() ? text.substr(from) : std::string();
  for (std::sregex_iterator it(tail.begin(), tail.end(), range), end; it != end; ++it) {
    starts.push_back(std::stoull((*it)[1].str()));
  }
  return starts;
}

// The stored positions of `state`'s unfinished segments that no range in the log from `from` on
// starts at.
std::vector<std::uint64_t> positions_not_asked(const ResumeState& state, const fs::path& log, std::size_t from) {
  const std::vector<std::uint64_t> starts = range_starts(log, from);
  std::vector<std::uint64_t> missing;
  for (const auto& segment : state.segments) {
    if (segment.pos < segment.end && std::find(starts.begin(), starts.end(), segment.pos) == starts.end()) {
      missing.push_back(segment.pos);
    }
  }
  return missing;
}

// Whether `now` counts as done the byte at each position `before` resumed its unfinished
// segments from: every one of them has been asked for and has brought bytes to the store.
bool every_segment_moved(const ResumeState& before, const ResumeState& now) {
  return std::all_of(before.segments.begin(), before.segments.end(), [&](const auto& resumed) {
    return resumed.pos >= resumed.end ||
           std::none_of(now.segments.begin(), now.segments.end(),
                        [&](const auto& left) { return left.pos <= resumed.pos && resumed.pos < left.end; });
  });
}

// A download is killed with SIGKILL ten times at random points; each restart finds it paused with
// its last checkpoint, asks the server for exactly the stored positions and the file ends whole.
// A run is killed once its store holds a checkpoint past a random target in which every resumed
// segment has moved; the ranges it asked for are read from nginx's log after the kill (nginx logs
// a request when it ends, so waiting for them before the kill would let the run fetch a whole
// request's worth first, and ten such runs can fetch the whole file before the last kill).
TEST(CrashResume, ADownloadKilledTenTimesResumesFromItsCheckpointsAndEndsWhole) {
  if (!fs::exists(kHarness)) GTEST_SKIP() << "vandu-core-harness is not built: " << kHarness;
  auto content = fixtures::content_file(kSize, 36);
  ASSERT_TRUE(content) << content.error();
  auto root = fixtures::TempDir::create("crash-root");
  ASSERT_TRUE(root);
  fs::create_symlink(content->path, root->path() / "big.bin");
  NUVEX_LAUNCH_OR_SKIP(nginx, launchers::Nginx::start({.root = root->path(), .limit_rate = 512 * 1024, .tls = false}));
  auto work = fixtures::TempDir::create("crash-work");
  ASSERT_TRUE(work);
  const fs::path db = work->path() / "data" / "nuvex.db";
  const fs::path access_log = nginx.folder() / "access.log";

  std::mt19937_64 random(std::random_device{}());
  std::string id;
  for (int round = 0; round <= kResumeKills; ++round) {
    // The last run has no kill to time: it fetches the rest at full speed, on connections of its own.
    if (round == kResumeKills) {
      auto lifted = nginx.lift_limit_rate();
      ASSERT_TRUE(lifted) << lifted.error();
    }
    HarnessRun run(work->path(), round);
    ASSERT_TRUE(run.started()) << "round " << round;
    const std::size_t log_from = fs::exists(access_log) ? fs::file_size(access_log) : 0;
    std::optional<ResumeState> before;
    if (round == 0) {
      ASSERT_TRUE(run.send("add " + nginx.url("/slow/big.bin")));
      auto added = run.reply("add", std::chrono::seconds(30));
      ASSERT_TRUE(added);
      std::smatch match;
      ASSERT_TRUE(std::regex_search(*added, match, std::regex(R"re("id":"([^"]+)")re"))) << *added;
      id = match[1].str();
    } else {
      before = stored_state(db, id);
      ASSERT_TRUE(before) << "round " << round;
      ASSERT_TRUE(run.send("item " + id));
      auto item = run.reply("item", std::chrono::seconds(30));
      ASSERT_TRUE(item) << "round " << round;
      EXPECT_NE(item->find(R"("status":"paused")"), std::string::npos) << *item;
    }
    ASSERT_TRUE(run.send("start_items " + id));
    // Each unfinished segment was asked for again from its stored position; read once the run's
    // requests have ended, so their lines are in the log.
    const auto expect_resumed_ranges = [&] {
      if (!before) return;
      EXPECT_TRUE(fixtures::eventually([&] { return positions_not_asked(*before, access_log, log_from).empty(); },
                                       std::chrono::seconds(30)))
          << "round " << round << ": no range from "
          << ::testing::PrintToString(positions_not_asked(*before, access_log, log_from));
    };
    if (round == kResumeKills) {
      ASSERT_TRUE(run.send("wait_for completed 600"));
      auto completed = run.reply("wait_for", std::chrono::seconds(620));
      ASSERT_TRUE(completed);
      EXPECT_NE(completed->find(R"("ok":true)"), std::string::npos) << *completed;
      (void)run.quit();
      expect_resumed_ranges();
      break;
    }
    // Killed once the store holds a checkpoint a random stretch past the one it resumed from (the
    // harness writes one every 2 s).
    const std::uint64_t base = before ? done_bytes(*before) : 0;
    // A random share of what is left for each kill still to come, so the last one comes before the end
    // (a checkpoint can overshoot it by what 2 s bring).
    const std::uint64_t share = (kSize - base) / static_cast<std::uint64_t>(kResumeKills - round + 1);
    const std::uint64_t target = base + std::max<std::uint64_t>(4 * 1024 * 1024, share * (40 + random() % 31) / 100);
    ASSERT_LT(target, kSize) << "round " << round;
    // The download's end: its row says it is being finished, or finished.
    const auto ended = [&] {
      const auto status = testing::RawSql(db).text("SELECT status FROM downloads WHERE id='" + id + "'");
      return status == "processing" || status == "completed";
    };
    std::uint64_t stored = base;
    ASSERT_TRUE(run.until(
        [&] {
          auto state = stored_state(db, id);
          if (state) stored = done_bytes(*state);
          return ended() ||
                 (state && stored >= target && (!before || every_segment_moved(*before, *state)));
        },
        std::chrono::seconds(120)))
        << "round " << round << ": " << stored << " B stored, target " << target << " B";
    EXPECT_EQ(run.kill_now(), 128 + SIGKILL);
    // With checkpoints every 2 s, what is left after the target takes far longer to fetch than
    // the store takes to pass it.
    ASSERT_FALSE(ended()) << "round " << round << ": the download ended before its kill, with " << stored
                          << " B stored (target " << target << " of " << kSize << " B)";
    auto after = stored_state(db, id);
    ASSERT_TRUE(after);
    for (const auto& segment : after->segments) EXPECT_GE(segment.pos, segment.start);
    std::cout << "round " << round << ": resumed at " << base << " B, killed with " << done_bytes(*after)
              << " B stored (target " << target << " B)" << std::endl;
    expect_resumed_ranges();
  }

  std::optional<fs::path> file;
  for (const auto& entry : fs::recursive_directory_iterator(work->path() / "dl")) {
    if (entry.path().filename() == "big.bin") file = entry.path();
  }
  ASSERT_TRUE(file);
  auto digest = fixtures::sha256_file_hex(*file);
  ASSERT_TRUE(digest) << digest.error();
  EXPECT_EQ(*digest, content->sha256);
}

}  // namespace
}  // namespace nuvex::core::manager::core
