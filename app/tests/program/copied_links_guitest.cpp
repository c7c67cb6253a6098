// Links copied on the desktop, as the running program takes them: `vandu` on the test's display,
// its clipboard watcher on the display's CLIPBOARD selection, the links copied with xclip from an
// nginx on loopback. The windows carry the tests' user page (user_page/), which starts what the
// list gains and reports what a batch window shows.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "support/x_windows.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::app {
namespace {

namespace fs = std::filesystem;
using nuvex::app::testing::command_output;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::text_or_empty;
using nuvex::testing::launchers::ChildProcess;
using nuvex::testing::launchers::Nginx;
using nuvex::testing::launchers::run_command;

constexpr auto kCopiedLinkWait = std::chrono::seconds(90);

std::string quoted(const std::string& text) { return json::to_text(json::Value(text)); }

// Runs a shell command line to its end (xclip's copy stays behind, serving the selection, outside
// any process group the test stops); whether it exited 0.
bool shell(const std::string& line) {
  gint status = -1;
  gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"), const_cast<gchar*>(line.c_str()), nullptr};
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status, nullptr)) {
    return false;
  }
  return g_spawn_check_wait_status(status, nullptr);
}

// Copies `text` to the CLIPBOARD selection with xclip.
bool copy_with_xclip(const std::string& text) {
  return shell("printf %s '" + text + "' | xclip -selection clipboard");
}

std::string clipboard_text() { return command_output("xclip -selection clipboard -o 2>/dev/null"); }

// One download row of nuvex.db, read while the program runs (or after).
struct DownloadRow {
  std::string status;
  std::string save_dir;
  std::string file_name;
  std::int64_t downloaded = 0;
};

std::vector<DownloadRow> download_rows(const fs::path& database, const std::string& url) {
  std::vector<DownloadRow> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  sqlite3_busy_timeout(db, 1000);
  sqlite3_stmt* row = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT status, save_dir, file_name, downloaded FROM downloads WHERE url = ?", -1, &row,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(row, 1, url.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(row) == SQLITE_ROW) {
      auto text = [&](int column) {
        const unsigned char* value = sqlite3_column_text(row, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
      };
      rows.push_back({text(0), text(1), text(2), sqlite3_column_int64(row, 3)});
    }
  }
  sqlite3_finalize(row);
  sqlite3_close(db);
  return rows;
}

class CopiedLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = dir_.path() / "data";
    downloads_ = dir_.path() / "downloads";
    fs::create_directories(dir_.path() / "site");
    std::ofstream(dir_.path() / "site" / "report.zip", std::ios::binary) << file_bytes_;
  }

  // The settings as the settings sheet would store them, before the program starts.
  void store_settings(const std::string& clipboard_section) {
    const std::string call = R"({"cmd":"update_settings","args":{"patch":{"clipboard":)" + clipboard_section +
                             R"(,"downloads":{"defaultDir":)" + quoted(downloads_.string()) + "}}}}";
    auto run = run_command({"sh", "-c", "printf '%s\\n' '" + call + "' | " VANDU_INVOKE " --data-dir '" +
                                            data_.string() + "'"});
    ASSERT_TRUE(run.has_value()) << run.error();
    ASSERT_EQ(run->exit_code, 0) << run->err;
    ASSERT_NE(run->out.find("{\"ok\":true"), std::string::npos) << run->out;
  }

  // Gives the clipboard to a new owner program with a text that holds no link; its log.
  fs::path own_clipboard(const std::string& text) {
    const fs::path log = dir_.path() / ("owner-" + std::to_string(owners_.size() + 1) + ".log");
    auto owner = ChildProcess::spawn({{VANDU_CLIPBOARD_OWNER, log.string(), text}});
    EXPECT_TRUE(owner.has_value()) << (owner ? "" : owner.error());
    if (!owner) return log;
    owners_.push_back(std::move(*owner));
    EXPECT_TRUE(eventually([&] { return text_or_empty(log).starts_with("ready\n"); }, std::chrono::seconds(30)));
    return log;
  }
  static bool asked_for_text(const fs::path& owner_log) {
    return text_or_empty(owner_log).find("request ") != std::string::npos;
  }

  // Starts the program and waits until its watcher polls: what the clipboard holds at the start is
  // never reported, so a link copied before that could be taken for it. The watcher reads the text
  // at its start and the change count just after; a change between the two is never read. So the
  // clipboard goes to new owners until one of them is asked for its text by a poll, which reads the
  // count before the text: from then on every change is read.
  void start_program() {
    const fs::path first = own_clipboard("nothing to download here");
    std::vector<std::string> env_args = {"env", "NUVEX_DATA_DIR=" + data_.string(), VANDU_PROGRAM, "--pages",
                                         VANDU_SOURCE_DIR "/app/tests/program/user_page"};
    auto env = nuvex::testing::launchers::find_binary("env");
    ASSERT_TRUE(env.has_value());
    env_args[0] = env->string();
    auto program = ChildProcess::spawn({env_args, dir_.path() / "vandu.out", dir_.path() / "vandu.err"});
    ASSERT_TRUE(program.has_value()) << program.error();
    program_.emplace(std::move(*program));
    ASSERT_TRUE(eventually([&] { return asked_for_text(first); }, kCopiedLinkWait))
        << "the watcher never read the clipboard\n"
        << standard_error();
    for (int attempt = 1; attempt <= 10; ++attempt) {
      const fs::path next = own_clipboard("still nothing to download, " + std::to_string(attempt));
      if (eventually([&] { return asked_for_text(next); }, std::chrono::seconds(10))) return;
    }
    FAIL() << "no poll of the watcher read the clipboard\n" << standard_error();
  }

  std::string standard_error() const { return text_or_empty(dir_.path() / "vandu.err"); }

  // SIGTERM to the program alone, as a user's session would send it: its web processes are its
  // own to end (a signal to the whole group would end them under it first).
  void stop_program() {
    ASSERT_TRUE(program_.has_value());
    ::kill(program_->pid(), SIGTERM);
    EXPECT_EQ(program_->wait(std::chrono::seconds(60)), 0) << standard_error();
  }

  fs::path database() const { return data_ / "nuvex.db"; }

  TempDir dir_ = TempDir::create("copied-links").value();
  fs::path data_;
  fs::path downloads_;
  std::string file_bytes_ = std::string(300 * 1024, 'v');
  std::vector<ChildProcess> owners_;
  std::optional<ChildProcess> program_;
};

TEST_F(CopiedLinksTest, WithoutAskingACopiedLinkIsADownloadThatCompletes) {
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir_.path() / "site"}));
  store_settings(R"({"monitor":true,"ask":false})");
  ASSERT_NO_FATAL_FAILURE(start_program());
  const std::string url = nginx.url("/report.zip");
  ASSERT_TRUE(copy_with_xclip(url));
  std::vector<DownloadRow> rows;
  ASSERT_TRUE(eventually(
      [&] {
        rows = download_rows(database(), url);
        return rows.size() == 1 && rows[0].status == "completed";
      },
      kCopiedLinkWait))
      << (rows.empty() ? std::string("no row") : "status " + rows[0].status) << "\n"
      << standard_error();
  stop_program();
  rows = download_rows(database(), url);
  ASSERT_EQ(rows.size(), 1u) << "one row, also after the exit";
  EXPECT_EQ(rows[0].status, "completed");
  EXPECT_EQ(rows[0].downloaded, static_cast<std::int64_t>(file_bytes_.size()));
  EXPECT_EQ(rows[0].file_name, "report.zip");
  EXPECT_EQ(text_or_empty(fs::path(rows[0].save_dir) / rows[0].file_name), file_bytes_);
  EXPECT_TRUE(fs::path(rows[0].save_dir).string().starts_with(downloads_.string())) << rows[0].save_dir;
}

TEST_F(CopiedLinksTest, AskingTwoCopiedLinksOpenTheBatchWindowLinksFromClipboard) {
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir_.path() / "site"}));
  store_settings(R"({"monitor":true,"ask":true})");
  ASSERT_NO_FATAL_FAILURE(start_program());
  const std::string first = nginx.url("/report.zip");
  const std::string second = nginx.url("/other.zip");
  ASSERT_TRUE(copy_with_xclip(first + "\n" + second));
  // The batch window's page puts what it shows on the clipboard.
  std::string shown;
  ASSERT_TRUE(eventually(
      [&] {
        shown = clipboard_text();
        return shown.starts_with("batch window: ");
      },
      kCopiedLinkWait))
      << shown << "\n"
      << standard_error();
  EXPECT_EQ(shown, "batch window: Links from clipboard, 2 links");
  EXPECT_TRUE(eventually(
      [] { return command_output("xwininfo -root -tree 2>/dev/null").find("\"Download Links\"") != std::string::npos; },
      kCopiedLinkWait))
      << "the batch window is on the display";
  stop_program();
  EXPECT_TRUE(download_rows(database(), first).empty()) << "nothing is added before the user confirms the batch";
  EXPECT_TRUE(download_rows(database(), second).empty());
}

}  // namespace
}  // namespace nuvex::app
