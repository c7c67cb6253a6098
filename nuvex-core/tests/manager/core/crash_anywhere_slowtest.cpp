// Twenty downloads of one queue, the harness killed with SIGKILL twenty times at seeded random
// moments (while bytes flow, while the queue starts its next item or an item finishes, during the
// shutdown): after every kill the database is whole and holds each item once, and at the end
// every file is whole, nothing stray is left and little was fetched twice.
// The kills come while nginx sends at a low rate; the last run, which has no kill, fetches what is
// left at full speed (what the kills cost, the bytes each download had fetched since its last
// checkpoint, is fetched again all the same, at whatever speed).
// VANDU_CRASH_SEED=<n> repeats the run of a printed seed; VANDU_CRASH_ROUNDS=<k> kills k times
// instead of twenty (the first k moments of the seed), for a quicker run while working on the code.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "support/crash_campaign.hpp"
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
using testing::HarnessRun;
using namespace std::chrono_literals;

constexpr int kItems = 20;
constexpr int kKills = 20;  // unless VANDU_CRASH_ROUNDS says otherwise
// One connection a download, so whatever nginx sends beyond the files is what the kills cost (with
// more, a slow segment's end is fetched twice on purpose); three downloads run at a time.
constexpr std::size_t kRate = 256 * 1024;  // bytes a second per connection
constexpr std::string_view kOneConnection = R"({"downloads":{"defaultConnections":1}})";

std::string file_name(int index) { return "f" + std::to_string(100 + index).substr(1) + ".bin"; }
std::uint64_t file_size(int index) { return (8ULL + static_cast<std::uint64_t>(index * 7 % 9)) * 1024 * 1024; }

// The body bytes nginx sent for the requests under /slow/.
std::uint64_t bytes_sent(const fs::path& access_log) {
  std::ifstream in(access_log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::regex request(R"re("GET /slow/\S+ HTTP/[0-9.]+" [0-9]+ ([0-9]+))re");
  std::uint64_t sent = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), request), end; it != end; ++it) {
    sent += std::stoull((*it)[1].str());
  }
  return sent;
}

// What a killed run left in the database: whole, each item once, every status one of the names.
void expect_sound_database(const fs::path& db, const std::set<std::string>& ids) {
  testing::RawSql sql(db);
  EXPECT_EQ(sql.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(sql.number("SELECT count(*) FROM downloads"), kItems);
  EXPECT_EQ(sql.number("SELECT count(DISTINCT id) FROM downloads"), kItems);
  EXPECT_EQ(sql.number("SELECT count(*) FROM downloads WHERE status NOT IN ('idle','queued','connecting',"
                       "'downloading','retrying','paused','processing','completed','failed')"),
            0);
  for (const std::string& id : ids) {
    EXPECT_EQ(sql.number("SELECT count(*) FROM downloads WHERE id='" + id + "'"), 1) << id;
  }
}

// The bytes the rows count as kept: a completed file whole (also one whose row says it is being
// finished), else what its resume state has done.
std::uint64_t stored_bytes(const fs::path& db) {
  testing::RawSql sql(db);
  constexpr std::string_view kWhole = "status IN ('completed','processing')";
  std::uint64_t kept = static_cast<std::uint64_t>(std::max(
      0LL, sql.number("SELECT coalesce(sum(size),0) FROM downloads WHERE " + std::string(kWhole))));
  for (int row = 0;; ++row) {
    auto text = sql.text("SELECT resume FROM downloads WHERE NOT " + std::string(kWhole) +
                         " ORDER BY id LIMIT 1 OFFSET " + std::to_string(row));
    if (!text) {
      if (sql.number("SELECT count(*) FROM downloads WHERE NOT " + std::string(kWhole)) <= row) break;
      continue;
    }
    auto value = json::parse(*text);
    if (!value) continue;
    auto state = json::read_value<engine::records::ResumeState>(*value);
    if (!state || !state->total_size) continue;
    std::uint64_t left = 0;
    for (const auto& segment : state->segments) left += segment.end > segment.pos ? segment.end - segment.pos : 0;
    if (!state->segments.empty()) kept += *state->total_size - std::min(left, *state->total_size);
  }
  return kept;
}

// Waits for the `count`-th line the predicate accepts; false when the run ends first.
bool pass_lines(HarnessRun& run, int count, const std::function<bool(std::string_view)>& accept) {
  for (int seen = 0; seen < count; ++seen) {
    if (!run.next_line(accept, 20s)) return false;
  }
  return true;
}

TEST(CrashAnywhere, TwentyDownloadsKilledTwentyTimesEndWholeWithNothingLeftBehind) {
  if (!fs::exists(testing::core_harness_path())) GTEST_SKIP() << "vandu-core-harness is not built";
  const std::optional<int> kills = testing::count_from_environment("VANDU_CRASH_ROUNDS", kKills);
  ASSERT_TRUE(kills) << "VANDU_CRASH_ROUNDS is not a count of kills: " << std::getenv("VANDU_CRASH_ROUNDS");
  const std::uint64_t seed = testing::crash_seed();
  std::cout << "crash seed " << seed << " (VANDU_CRASH_SEED=" << seed << " repeats it), " << *kills << " kills"
            << std::endl;
  SCOPED_TRACE("VANDU_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);

  auto root = fixtures::TempDir::create("crash-anywhere-root");
  ASSERT_TRUE(root);
  std::map<std::string, std::string> digests;  // file name to SHA-256
  std::uint64_t total = 0;
  for (int index = 0; index < kItems; ++index) {
    auto content = fixtures::content_file(file_size(index), 8600 + static_cast<std::uint64_t>(index));
    ASSERT_TRUE(content) << content.error();
    fs::create_symlink(content->path, root->path() / file_name(index));
    digests[file_name(index)] = content->sha256;
    total += content->size;
  }
  NUVEX_LAUNCH_OR_SKIP(nginx, launchers::Nginx::start({.root = root->path(), .limit_rate = kRate, .tls = false}));
  auto work = fixtures::TempDir::create("crash-anywhere-work");
  ASSERT_TRUE(work);
  const fs::path db = work->path() / "data" / "nuvex.db";
  const auto started = std::chrono::steady_clock::now();

  std::set<std::string> ids;
  std::map<std::string, int> moments;  // how many kills came at each kind of moment
  const fs::path access_log = nginx.folder() / "access.log";
  // What each kill cost: the bytes nginx sent in its round less the bytes the rows gained. nginx
  // logs a request when its connection ends, so a round's sending is read once the next run
  // answers (the killed connections have ended by then); the last reading comes after the end.
  std::vector<std::int64_t> costs;
  std::uint64_t sent_before = 0;
  std::uint64_t kept_before = 0;
  std::uint64_t kept_at_kill = 0;
  const auto count_cost = [&](std::uint64_t sent_now) {
    costs.push_back(static_cast<std::int64_t>(sent_now - sent_before) -
                    (static_cast<std::int64_t>(kept_at_kill) - static_cast<std::int64_t>(kept_before)));
    sent_before = sent_now;
    kept_before = kept_at_kill;
  };
  for (int round = 0; round <= *kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The rest at full speed: the harness of the last run opens connections of its own.
    if (round == *kills) {
      auto lifted = nginx.lift_limit_rate();
      ASSERT_TRUE(lifted) << lifted.error();
    }
    HarnessRun run(work->path(), round);
    ASSERT_TRUE(run.started());
    if (round > 0) {
      ASSERT_TRUE(run.ask("settings", 30s));
      count_cost(bytes_sent(access_log));
    }
    if (round == 0) {
      auto updated = run.ask("update_settings " + std::string(kOneConnection), 30s);
      ASSERT_TRUE(updated);
      ASSERT_NE(updated->find(R"("ok":true)"), std::string::npos) << *updated;
      for (int index = 0; index < kItems; ++index) {
        auto added = run.ask("add " + nginx.url("/slow/" + file_name(index)) + " main", 30s);
        ASSERT_TRUE(added);
        auto id = testing::text_key(*added, "id");
        ASSERT_TRUE(id) << *added;
        ids.insert(*id);
      }
    }
    ASSERT_TRUE(run.ask("start_queue main", 30s));
    if (round == *kills) {
      // The queue is done once nothing in it is busy; its last row may be written just after.
      auto finished = run.ask("wait_for queueFinished 600", 610s);
      ASSERT_TRUE(finished);
      EXPECT_NE(finished->find(R"("ok":true)"), std::string::npos) << *finished;
      EXPECT_TRUE(fixtures::eventually([&] { return testing::completed_count(db) == kItems; }, 30s))
          << testing::completed_count(db) << " of " << kItems << " completed";
      EXPECT_EQ(run.quit(), 0);
      break;
    }
    // The moment: the n-th progress pass, the n-th item change, or a shutdown and some of its steps.
    const int kind = static_cast<int>(random() % 3);
    const int count = 1 + static_cast<int>(random() % 24);
    if (kind == 0) {
      moments["progress"] += 1;
      (void)pass_lines(run, count, [](std::string_view line) { return testing::is_event(line, "progress"); });
    } else if (kind == 1) {
      moments["item change"] += 1;
      (void)pass_lines(run, count, [](std::string_view line) { return testing::is_event(line, "itemUpdated"); });
    } else {
      moments["shutdown"] += 1;
      (void)pass_lines(run, count, [](std::string_view line) { return testing::is_event(line, "progress"); });
      ASSERT_TRUE(run.send("shutdown"));
      (void)pass_lines(run, static_cast<int>(random() % 4),
                       [](std::string_view line) { return testing::is_event(line, "itemUpdated"); });
    }
    const auto code = run.kill_now();
    // A shutdown that finished first ends the harness on its own.
    EXPECT_TRUE(code == 128 + SIGKILL || code == 0) << "exit " << code.value_or(-1);
    expect_sound_database(db, ids);
    kept_at_kill = stored_bytes(db);
    std::cout << "round " << round << ": moment " << kind << " count " << count << ", kept " << kept_at_kill
              << std::endl;
  }

  // Every file whole under its own name, nothing beside it.
  testing::expect_whole_files_only(work->path() / "dl", digests);

  // nginx writes a request's line when its connection closes: the harness has ended, so all are.
  std::uint64_t sent = 0;
  (void)fixtures::eventually([&] { return (sent = bytes_sent(access_log)) >= total; }, 30s);
  const std::uint64_t refetched = sent > total ? sent - total : 0;
  const double share = static_cast<double>(refetched) / static_cast<double>(total);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  std::cout << "crash figures: " << kItems << " items, " << total << " bytes, " << *kills << " kills (progress "
            << moments["progress"] << ", item change " << moments["item change"] << ", shutdown "
            << moments["shutdown"] << "), sent " << sent << ", refetched " << refetched << " (" << share * 100.0
            << " %), " << seconds.count() << " s" << std::endl;
  EXPECT_GE(sent, total);
  EXPECT_LT(share, 0.10);

  // Each kill costs about a checkpoint period of the running downloads' transfer at most: its
  // median at most 2 s of the three downloads' rate, and all of them together at most 1.5 s each.
  // (Not a share of what was fetched until the last run: a round lasts a number of events, and
  // on a loaded machine the same events come with fewer bytes fetched, while a kill costs the
  // same; one seed's rounds fetched 100 MB on an idle machine and 59 MB under load, 15 MB lost
  // in both.)
  if (costs.empty()) return;
  std::vector<std::int64_t> sorted = costs;
  std::sort(sorted.begin(), sorted.end());
  const std::int64_t median = sorted[sorted.size() / 2];
  // A round's reading may hold bytes of the one before (a request logged late), so the rounds
  // together are their sum, not the sum of their positive parts.
  std::int64_t lost = 0;
  for (std::int64_t cost : costs) lost += cost;
  lost = std::max<std::int64_t>(lost, 0);
  const double lost_share = sent_before > 0 ? static_cast<double>(lost) / static_cast<double>(sent_before) : 0.0;
  constexpr std::int64_t kTwoSeconds = 2 * 3 * static_cast<std::int64_t>(kRate);
  const std::int64_t together_limit = static_cast<std::int64_t>(costs.size()) * kTwoSeconds * 3 / 4;  // 1.5 s each
  std::cout << "crash costs per kill (bytes): " << ::testing::PrintToString(costs) << "; median " << median << " ("
            << static_cast<double>(median) / (3.0 * kRate) << " s of the three downloads' rate), together " << lost
            << " of " << sent_before << " fetched before the last run (" << lost_share * 100.0 << " %)" << std::endl;
  EXPECT_LE(median, kTwoSeconds);
  EXPECT_LE(lost, together_limit) << "the kills together cost more than 1.5 s each of the three downloads' rate";
}

}  // namespace
}  // namespace nuvex::core::manager::core
