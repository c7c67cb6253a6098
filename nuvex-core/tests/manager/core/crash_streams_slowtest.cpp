// Twenty HLS downloads, the harness killed with SIGKILL at seeded moments while their segments
// flow (and while they start): each restart resumes every stream from the segments its item's row
// names, and at the end every output is whole, under its own name, with no work folder left.
// VANDU_CRASH_SEED=<n> repeats a printed seed; VANDU_STREAM_CRASH_ROUNDS=<k> kills k times instead
// of twenty (CI runs the full count).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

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

constexpr int kStreams = 20;
constexpr int kSegments = 12;
// Segments large enough for nginx to throttle them (it sends a small response at once).
constexpr std::uint64_t kSegmentSize = 256 * 1024;
constexpr std::size_t kStreamRate = 48 * 1024;  // bytes a second per connection
// One segment worker a stream, and no ffmpeg: the output is the stream's segments one after another.
constexpr std::string_view kSettings = R"({"downloads":{"defaultConnections":1},"video":{"ffmpegPath":"/nonexistent/ffmpeg"}})";

std::string stream_name(int index) { return "s" + std::to_string(100 + index).substr(1); }

// Writes the stream's playlist and segments under `root`/<name>, and the whole output (the
// segments joined) to `whole`; its SHA-256.
std::expected<std::string, std::string> write_stream(const fs::path& root, int index, const fs::path& whole) {
  const fs::path dir = root / stream_name(index);
  fs::create_directories(dir);
  std::ofstream playlist(dir / "index.m3u8");
  playlist << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  std::ofstream joined(whole, std::ios::binary);
  for (int segment = 0; segment < kSegments; ++segment) {
    const std::string name = "seg" + std::to_string(segment) + ".ts";
    auto content = fixtures::write_content_file(dir / name, kSegmentSize, 9000 + index * 100 + segment);
    if (!content) return std::unexpected(content.error());
    std::ifstream in(dir / name, std::ios::binary);
    joined << in.rdbuf();
    playlist << "#EXTINF:1.000000,\n" << name << "\n";
  }
  playlist << "#EXT-X-ENDLIST\n";
  joined.close();
  return fixtures::sha256_file_hex(whole);
}

TEST(CrashStreams, TwentyStreamsKilledAtRandomEndWholeFromTheirStoredSegments) {
  if (!fs::exists(testing::core_harness_path())) GTEST_SKIP() << "vandu-core-harness is not built";
  const std::optional<int> counted = testing::count_from_environment("VANDU_STREAM_CRASH_ROUNDS", 20);
  ASSERT_TRUE(counted) << "VANDU_STREAM_CRASH_ROUNDS is not a count of kills";
  const int kills = *counted;
  const std::uint64_t seed = testing::crash_seed();
  std::cout << "stream crash seed " << seed << " (VANDU_CRASH_SEED=" << seed << " repeats it), " << kills << " kills"
            << std::endl;
  SCOPED_TRACE("VANDU_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);

  auto root = fixtures::TempDir::create("crash-streams-root");
  ASSERT_TRUE(root);
  auto wholes = fixtures::TempDir::create("crash-streams-whole");
  ASSERT_TRUE(wholes);
  std::map<std::string, std::string> digests;  // output file name to SHA-256
  for (int index = 0; index < kStreams; ++index) {
    auto digest = write_stream(root->path(), index, wholes->path() / stream_name(index));
    ASSERT_TRUE(digest) << digest.error();
    digests[stream_name(index) + ".mp4"] = *digest;
  }
  NUVEX_LAUNCH_OR_SKIP(nginx, launchers::Nginx::start({.root = root->path(), .limit_rate = kStreamRate, .tls = false}));
  auto work = fixtures::TempDir::create("crash-streams-work");
  ASSERT_TRUE(work);
  const fs::path db = work->path() / "data" / "nuvex.db";

  for (int round = 0; round <= kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round == kills) {
      auto lifted = nginx.lift_limit_rate();
      ASSERT_TRUE(lifted) << lifted.error();
    }
    HarnessRun run(work->path(), round);
    ASSERT_TRUE(run.started());
    if (round == 0) {
      auto updated = run.ask("update_settings " + std::string(kSettings), 30s);
      ASSERT_TRUE(updated);
      ASSERT_NE(updated->find(R"("ok":true)"), std::string::npos) << *updated;
      for (int index = 0; index < kStreams; ++index) {
        const std::string name = stream_name(index);
        auto added = run.ask(R"(add_stream {"stream":{"url":")" + nginx.url("/slow/" + name + "/index.m3u8") +
                                 R"(","kind":"hls"},"title":")" + name + R"(.m3u8"})",
                             30s);
        ASSERT_TRUE(added);
        ASSERT_NE(added->find(R"("ok":true)"), std::string::npos) << *added;
      }
    } else {
      ASSERT_TRUE(run.ask("resume_all", 30s));
    }
    if (round == kills) {
      EXPECT_TRUE(run.until([&] { return testing::completed_count(db) == kStreams; }, 300s))
          << testing::completed_count(db) << " of " << kStreams << " completed";
      EXPECT_EQ(run.quit(), 0);
      break;
    }
    // The moment: the n-th progress pass (segments flowing) or the n-th item change (starts,
    // first answers, finishes). A pass comes every 250 ms while a stream runs, so a look that waits
    // 5 s finds none left to come.
    const bool progress = random() % 3 != 0;
    const int count = 1 + static_cast<int>(random() % (progress ? 16 : 20));
    for (int seen = 0; seen < count; ++seen) {
      if (!run.next_line([&](std::string_view line) { return testing::is_event(line, progress ? "progress" : "itemUpdated"); },
                         5s)) {
        break;
      }
    }
    const auto code = run.kill_now();
    EXPECT_TRUE(code == 128 + SIGKILL || code == 0) << "exit " << code.value_or(-1);
    testing::RawSql sql(db);
    EXPECT_EQ(sql.text("PRAGMA integrity_check"), "ok");
    std::cout << "round " << round << ": " << (progress ? "progress" : "item change") << " " << count << ", completed "
              << testing::completed_count(db) << std::endl;
  }

  // Every output whole under its own name; no work folder, part file or stray file beside them.
  testing::expect_whole_files_only(work->path() / "dl", digests);
}

}  // namespace
}  // namespace nuvex::core::manager::core
