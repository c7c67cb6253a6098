/*
 * Runs the core harness program against a seed held by the test itself and judges it by the lines
 * it prints, the finished file's SHA-256 and the seed's upload count. One test follows a magnet
 * from adding to completion. The other kills the harness about halfway and starts a second one on
 * the same work folder, so that only what reached the disk can carry over. The swarm has to be
 * ready before a harness starts, because the source given to the harness is taken from it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"
#include "support/harness_run.hpp"
#include "support/torrent_swarm.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fx = nuvex::testing::fixtures;
using testing::HarnessRun;
using testing::TorrentSwarm;
using namespace std::chrono_literals;

bool has_text(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// The bytes done of the first progress entry of a progress line; none for other lines.
std::optional<std::uint64_t> progress_bytes(std::string_view line) {
  // The prefix is matched byte for byte, so a line with other spacing or with another key first
  // counts as no progress line.
  if (!line.starts_with(R"({"type":"progress")")) return std::nullopt;
  // Static, so the pattern is compiled once although the function runs for each line a waiting
  // test looks at. The search stops at the first match: with entries of 700 and 900 bytes the
  // result is 700, not their sum.
  static const std::regex downloaded(R"("downloaded":([0-9]+))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_search(line.begin(), line.end(), m, downloaded)) return std::nullopt;
  return std::stoull(m[1].str());
}

TEST(TorrentHarness, AMagnetFromALocalSeedRunsToCompleted) {
  if (!fs::exists(testing::core_harness_path())) GTEST_SKIP() << "vandu-core-harness is not built";
  TorrentSwarm swarm(TorrentSwarm::single_file(500000), 200000);
  ASSERT_TRUE(swarm.ready());
  auto work = fx::TempDir::create("torrent-harness");
  ASSERT_TRUE(work);
  HarnessRun run(work->path(), 1, {"--torrent-loopback"});
  ASSERT_TRUE(run.started());
  // The magnet and the path go through json::quoted so that quotes or backslashes in them cannot
  // break the JSON. The name is left empty, so the "movie.bin" expected at the end has to come
  // from the torrent.
  const std::string addition = R"({"source":{"type":"url","value":)" + json::quoted(swarm.seed->magnet()) +
                               R"(},"name":"","saveDir":)" + json::quoted((work->path() / "dl").string()) + "}";
  auto added = run.ask("add_torrent " + addition, 20s);
  ASSERT_TRUE(added && has_text(*added, R"("ok":true)")) << added.value_or("no reply");
  // The progress lines show the peers while it runs.
  auto peers = run.next_line([](std::string_view line) { return has_text(line, R"("detail":"1 peers")"); }, 60s);
  ASSERT_TRUE(peers);
  // The wait above picks a line by its detail text alone; the status and the connection count of
  // that same line must agree with it.
  EXPECT_TRUE(has_text(*peers, R"("status":"downloading")")) << *peers;
  EXPECT_TRUE(has_text(*peers, R"("connections":1)")) << *peers;
  auto completed = run.next_line([](std::string_view line) { return line.starts_with(R"({"type":"completed")"); }, 90s);
  ASSERT_TRUE(completed);
  EXPECT_TRUE(has_text(*completed, R"("fileName":"movie.bin")")) << *completed;
  // A file that cannot be hashed gives an empty string here, which fails the comparison instead of
  // reading an empty optional.
  EXPECT_EQ(fx::sha256_file_hex(work->path() / "dl" / "movie.bin").value_or(""), fx::sha256_hex(swarm.file_content(0)));
  EXPECT_EQ(run.quit(), 0);
}

TEST(TorrentHarness, AHarnessKilledMidDownloadGoesOnFromItsSavedPieces) {
  if (!fs::exists(testing::core_harness_path())) GTEST_SKIP() << "vandu-core-harness is not built";
  constexpr std::uint64_t kSize = 2000000;
  TorrentSwarm swarm(TorrentSwarm::single_file(kSize), 200000);
  ASSERT_TRUE(swarm.ready());
  auto work = fx::TempDir::create("torrent-kill");
  ASSERT_TRUE(work);
  // The source is the torrent file's own bytes rather than a magnet, so the harness has the
  // metadata from the start.
  const engine::records::TorrentSource source =
      engine::records::torrent_source::File{std::vector<std::uint8_t>(swarm.made.bytes.begin(), swarm.made.bytes.end())};
  const std::string source_json = *json::write_text(source.to_value());
  {
    // Scoped so that the first run's object is gone before the second harness opens the same
    // folder.
    HarnessRun run(work->path(), 1, {"--torrent-loopback"});
    ASSERT_TRUE(run.started());
    auto added = run.ask(R"(add_torrent {"source":)" + source_json + R"(,"name":"movie.bin","saveDir":)" +
                             json::quoted((work->path() / "dl").string()) + "}",
                         20s);
    ASSERT_TRUE(added && has_text(*added, R"("ok":true)")) << added.value_or("no reply");
    // Killed once about half has come.
    auto half = run.next_line(
        [&](std::string_view line) {
          // Other lines give no value and are passed over. With kSize at 2000000, a line with
          // 999999 bytes keeps the wait going and one with 1000000 ends it.
          auto bytes = progress_bytes(line);
          return bytes && *bytes >= kSize / 2;
        },
        90s);
    ASSERT_TRUE(half);
    // The kill comes once a checkpoint written after that line holds the pieces it counted: the
    // state is saved every period, and a kill before the next save rightly loses what came since.
    const auto at_half = fs::file_time_type::clock::now();
    // The time of the half is taken from the filesystem clock, so it can be compared with a file's
    // write time. The harness is still writing while this walks the folder, so an error just means
    // "not saved yet" and the next poll looks again.
    const auto saved_since_half = [&] {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(work->path(), ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (it->path().filename() != swarm.made.info_hash + ".bitv") continue;
        std::error_code time_ec;
        const auto written = fs::last_write_time(it->path(), time_ec);
        if (!time_ec && written > at_half) return true;
      }
      return false;
    };
    ASSERT_TRUE(fx::eventually(saved_since_half, 60s)) << "no checkpoint after half the bytes came";
    ASSERT_TRUE(run.kill_now());
  }
  // The seed counts its uploads over both runs. Reading the count after the kill lets the second
  // run's share be found by subtraction.
  const std::uint64_t sent_before = swarm.seed->session().torrent_status(swarm.made.info_hash)->uploaded;
  HarnessRun again(work->path(), 2, {"--torrent-loopback"});
  ASSERT_TRUE(again.started());
  // This reply is not asserted; it is kept for the message shown if the completion never comes.
  auto resumed = again.ask("start_items " + std::string("-"), 20s);
  auto completed = again.next_line([](std::string_view line) { return line.starts_with(R"({"type":"completed")"); }, 90s);
  ASSERT_TRUE(completed) << "start: " << resumed.value_or("no reply");
  EXPECT_EQ(fx::sha256_file_hex(work->path() / "dl" / "movie.bin").value_or(""), fx::sha256_hex(swarm.file_content(0)));
  const std::uint64_t sent_after = swarm.seed->session().torrent_status(swarm.made.info_hash)->uploaded - sent_before;
  // What the first run had on disk was not fetched again.
  EXPECT_LT(sent_after, kSize * 3 / 4) << "sent before the kill " << sent_before << ", after " << sent_after;
  EXPECT_EQ(again.quit(), 0);
}

}  // namespace
}  // namespace nuvex::core::manager::core
