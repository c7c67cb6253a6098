#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sqlite3.h>

#include "nuvex-base/json/parse.hpp"
#include "support/bridged_program.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::app::testbridge {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;
using testing::BridgeConnection;
using testing::BridgedProgram;
using testing::read_all;
using testing::start_program;
using nuvex::testing::launchers::Nginx;

constexpr std::uint64_t kFileSize = 64ULL * 1024 * 1024;

// Debian's Chromium for the Node scripts, with playwright-core from the pages' packages; otherwise
// why a test is skipped (the text does not name a file).
const char* browser_or_skip_reason() {
  const char* chromium = std::getenv("VANDU_CHROMIUM") ? std::getenv("VANDU_CHROMIUM") : "/usr/bin/chromium";
  if (!fs::exists(chromium)) return "needs Debian's chromium (VANDU_CHROMIUM or /usr/bin/chromium)";
  if (!fs::exists(fs::path(VANDU_SOURCE_DIR "/app/ui") / "node_modules/playwright-core")) {
    return "needs 'npm ci' in app/ui (scripts/setup)";
  }
  ::setenv("VANDU_CHROMIUM", chromium, 1);
  return chromium;
}

// Without a display the program runs with its test bridge: it prints where, and answers only
// with its token.
TEST(TestBridgeProgram, RunsWithoutADisplayAndPrintsItsAddressAndToken) {
  auto dir = TempDir::create("bridge").value();
  BridgedProgram program = start_program(dir);
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");
  auto page = nuvex::testing::launchers::run_command({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                                                      program.url + "index.html"});
  ASSERT_TRUE(page.has_value()) << page.error();
  EXPECT_EQ(page->out, "200");
  EXPECT_EQ(program.child->stop(), 0) << "SIGTERM ends it through the one exit";
}

// A page's `quit_app` ends the program through the one exit, with status 0.
TEST(TestBridgeProgram, QuitAppEndsTheProcessWithStatusZero) {
  auto dir = TempDir::create("bridge-quit").value();
  BridgedProgram program = start_program(dir);
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");
  BridgeConnection page(program);
  page.send("quit_app");
  EXPECT_EQ(program.child->wait(std::chrono::seconds(60)), std::optional<int>(0)) << read_all(dir.path() / "err");
}

// The minimal page in Debian's Chromium over the test bridge: bootstrap, a list naming a 64 MiB
// file on nginx, its start under the speed limiter, its progress rising, the limiter turned off,
// its completion as "core" events, and the file's bytes.
TEST(TestBridgeSmoke, APageInChromiumDownloadsAFileThroughTheBridge) {
  const char* chromium = browser_or_skip_reason();
  if (!fs::exists(chromium)) GTEST_SKIP() << chromium;
  auto dir = TempDir::create("bridge-smoke").value();
  fs::create_directories(dir.path() / "site");
  auto content = nuvex::testing::fixtures::write_content_file(dir.path() / "site" / "big.bin", kFileSize, 7);
  ASSERT_TRUE(content.has_value()) << content.error();
  // At full speed: the script holds the download at the speed limiter's pace until the page has
  // seen its count rise (nginx's limit_rate paces each request alone, and the program's many
  // requests fetched the file within two or three progress passes).
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir.path() / "site"}));
  const fs::path list = dir.path() / "list.txt";
  std::ofstream(list) << nginx.url("/big.bin") << "\n";

  BridgedProgram program = start_program(dir);
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");
  auto run = nuvex::testing::launchers::run_command(
      {"node", VANDU_SOURCE_DIR "/app/tests/testbridge/smoke.mjs", program.url, program.token, list.string()},
      std::chrono::seconds(150));
  ASSERT_TRUE(run.has_value()) << run.error();
  ASSERT_EQ(run->exit_code, 0) << run->err << read_all(dir.path() / "err");
  auto seen = json::parse(run->out);
  ASSERT_TRUE(seen.has_value()) << run->out;

  EXPECT_EQ(*seen->find("version"), json::Value("1.0.9"));
  EXPECT_EQ(*seen->find("added"), json::Value(1));
  ASSERT_EQ(*seen->find("outcome"), json::Value("completed")) << run->out;
  const json::Array& downloaded = *seen->find("downloaded")->as_array();
  ASSERT_GE(downloaded.size(), 2U) << "progress events came: " << run->out;
  EXPECT_GT(*downloaded.back().as_u64(), *downloaded.front().as_u64()) << run->out;
  for (std::size_t i = 1; i < downloaded.size(); ++i) {
    EXPECT_GE(*downloaded[i].as_u64(), *downloaded[i - 1].as_u64()) << "downloaded never falls";
  }
  const fs::path file = fs::path(*seen->find("saveDir")->as_string()) / *seen->find("fileName")->as_string();
  auto digest = nuvex::testing::fixtures::sha256_file_hex(file);
  ASSERT_TRUE(digest.has_value()) << digest.error();
  EXPECT_EQ(*digest, content->sha256);
  EXPECT_EQ(program.child->stop(), 0);
}

// A quit signal during a download: the one exit pauses it and stores where it stands, exit 0.
TEST(TestBridgeSmoke, ASigtermDuringADownloadExitsZeroWithTheItemPausedAndItsResumeState) {
  const char* chromium = browser_or_skip_reason();
  if (!fs::exists(chromium)) GTEST_SKIP() << chromium;
  auto dir = TempDir::create("bridge-sigterm").value();
  fs::create_directories(dir.path() / "site");
  auto content = nuvex::testing::fixtures::write_content_file(dir.path() / "site" / "big.bin", kFileSize, 9);
  ASSERT_TRUE(content.has_value()) << content.error();
  // Slow enough that the download is still running when the signal comes.
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir.path() / "site", .limit_rate = 256 * 1024}));
  const fs::path list = dir.path() / "list.txt";
  std::ofstream(list) << nginx.url("/slow/big.bin") << "\n";

  BridgedProgram program = start_program(dir);
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");
  auto run = nuvex::testing::launchers::run_command(
      {"node", VANDU_SOURCE_DIR "/app/tests/testbridge/smoke.mjs", program.url, program.token, list.string(),
       "until-progress"},
      std::chrono::seconds(150));
  ASSERT_TRUE(run.has_value()) << run.error();
  ASSERT_EQ(run->exit_code, 0) << run->err << read_all(dir.path() / "err");
  auto seen = json::parse(run->out);
  ASSERT_TRUE(seen.has_value()) << run->out;
  const std::string id = *seen->find("id")->as_string();
  EXPECT_EQ(program.child->stop(), 0) << read_all(dir.path() / "err");

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir.path() / "data" / "nuvex.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* row = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT status, downloaded, resume FROM downloads WHERE id = ?", -1, &row, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(row, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
  std::string status = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
  auto downloaded = static_cast<std::uint64_t>(sqlite3_column_int64(row, 1));
  const unsigned char* resume_text = sqlite3_column_text(row, 2);
  std::string resume = resume_text ? reinterpret_cast<const char*>(resume_text) : "";
  sqlite3_finalize(row);
  sqlite3_close(db);

  EXPECT_EQ(status, "paused");
  EXPECT_GT(downloaded, 0u);
  EXPECT_LT(downloaded, kFileSize) << "stopped before the end";
  auto value = json::parse(resume);
  ASSERT_TRUE(value.has_value()) << resume;
  auto state = nuvex::engine::records::ResumeState::deserialize(*value);
  ASSERT_TRUE(state.has_value()) << resume;
  EXPECT_EQ(state->total_size, kFileSize);
  EXPECT_TRUE(fs::exists(state->part_path)) << state->part_path;
  std::uint64_t written = 0;
  for (const auto& segment : state->segments) {
    EXPECT_LE(segment.start, segment.pos);
    EXPECT_LE(segment.pos, segment.end);
    written += segment.pos - segment.start;
  }
  EXPECT_GT(written, 0u);
  EXPECT_LE(written, fs::file_size(state->part_path)) << "every byte the state counts is in the part file";
}

// The virtual windows in Chromium, a page for each (testing/gui/bridge_windows.mjs): open_tools
// reports one window "tools" at "/tools/convert"; a second call opens none and hands the request
// to that page; a dialog answers what the test queued, and a cancel when nothing is queued.
TEST(TestBridgeWindows, OpenToolsOpensOnePageAndADialogAnswersTheQueuedPath) {
  const char* chromium = browser_or_skip_reason();
  if (!fs::exists(chromium)) GTEST_SKIP() << chromium;
  auto dir = TempDir::create("bridge-windows").value();
  BridgedProgram program = start_program(dir);
  ASSERT_TRUE(program.child && program.child->running()) << read_all(dir.path() / "err");
  auto run = nuvex::testing::launchers::run_command(
      {"node", VANDU_SOURCE_DIR "/app/tests/testbridge/windows.mjs", program.url, program.token},
      std::chrono::seconds(150));
  ASSERT_TRUE(run.has_value()) << run.error();
  ASSERT_EQ(run->exit_code, 0) << run->err << read_all(dir.path() / "err");
  auto seen = json::parse(run->out);
  ASSERT_TRUE(seen.has_value()) << run->out;
  auto opened = json::parse(R"({"label":"tools","route":"/tools/convert","window":"opened"})");
  EXPECT_EQ(*seen->find("opened"), *opened) << run->out;
  EXPECT_EQ(*seen->find("hash"), json::Value("#/tools/convert"));
  EXPECT_EQ(*seen->find("toolsOpened"), json::Value(1)) << "the second call opened no window";
  auto handed = json::parse(R"([{"paths":["/tmp/a.mp4"],"tab":"shrink"}])");
  EXPECT_EQ(*seen->find("handed"), *handed) << run->out;
  EXPECT_EQ(*seen->find("picked"), json::Value("/tmp/picked.torrent"));
  EXPECT_EQ(*seen->find("cancelled"), json::Value()) << "nothing queued: the user cancelled";
  EXPECT_EQ(program.child->stop(), 0);
}

}  // namespace
}  // namespace nuvex::app::testbridge
