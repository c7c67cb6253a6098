#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// The start of every range asked for in the access log from byte `from` on.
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

// A download is killed with SIGKILL ten times at random points; each restart finds it paused with
// its last checkpoint, asks the server for exactly the stored positions and the file ends whole.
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
    if (before) {
      // Each unfinished segment is asked for again from its stored position.
      for (const auto& segment : before->segments) {
        if (segment.pos >= segment.end) continue;
        EXPECT_TRUE(run.until(
            [&] {
              const auto starts = range_starts(access_log, log_from);
              return std::find(starts.begin(), starts.end(), segment.pos) != starts.end();
            },
            std::chrono::seconds(30)))
            << "round " << round << ": no range from " << segment.pos;
      }
    }
    if (round == kResumeKills) {
      ASSERT_TRUE(run.send("wait_for completed 600"));
      auto completed = run.reply("wait_for", std::chrono::seconds(620));
      ASSERT_TRUE(completed);
      EXPECT_NE(completed->find(R"("ok":true)"), std::string::npos) << *completed;
      (void)run.quit();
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
    ASSERT_TRUE(run.until(
        [&] {
          auto state = stored_state(db, id);
          return state && done_bytes(*state) >= target;
        },
        std::chrono::seconds(120)))
        << "round " << round;
    EXPECT_EQ(run.kill_now(), 128 + SIGKILL);
    auto after = stored_state(db, id);
    ASSERT_TRUE(after);
    for (const auto& segment : after->segments) EXPECT_GE(segment.pos, segment.start);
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
