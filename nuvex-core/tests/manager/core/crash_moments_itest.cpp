// A harness killed with SIGKILL at the moments a download makes or moves its file: each restart
// finds the item's own file and ends with one whole file under the item's name, nothing beside it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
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
#include "testing/launchers/launch_error.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
namespace launchers = nuvex::testing::launchers;
using engine::records::ResumeState;
using testing::HarnessRun;
using namespace std::chrono_literals;

// Every regular file under `dir`, by path.
std::vector<fs::path> files_under(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  return files;
}

std::optional<fs::path> part_file_under(const fs::path& dir) {
  for (const fs::path& file : files_under(dir)) {
    if (file.extension() == ".vandupart") return file;
  }
  return std::nullopt;
}

std::optional<std::string> stored_status(const fs::path& db, const std::string& id) {
  testing::RawSql sql(db);
  return sql.text("SELECT status FROM downloads WHERE id='" + id + "'");
}

std::optional<ResumeState> stored_state(const fs::path& db, const std::string& id) {
  testing::RawSql sql(db);
  auto text = sql.text("SELECT resume FROM downloads WHERE id='" + id + "'");
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  if (!value) return std::nullopt;
  auto state = json::read_value<ResumeState>(*value);
  if (!state) return std::nullopt;
  return *state;
}

// nginx serving one content file as big.bin (at `rate()` bytes a second under /slow/), and a
// work folder for the harness runs.
class CrashMoment : public ::testing::Test {
 protected:
  virtual std::uint64_t size() const { return 8ULL * 1024 * 1024; }
  virtual std::size_t rate() const { return 512 * 1024; }

  void SetUp() override {
    if (!fs::exists(testing::core_harness_path())) GTEST_SKIP() << "vandu-core-harness is not built";
    auto content = fixtures::content_file(size(), 86);
    ASSERT_TRUE(content) << content.error();
    content_ = *content;
    auto root = fixtures::TempDir::create("crash-moment-root");
    ASSERT_TRUE(root) << root.error();
    root_.emplace(std::move(*root));
    fs::create_symlink(content_.path, root_->path() / "big.bin");
    auto work = fixtures::TempDir::create("crash-moment-work");
    ASSERT_TRUE(work) << work.error();
    work_.emplace(std::move(*work));
    auto server = launchers::Nginx::start({.root = root_->path(), .limit_rate = rate(), .tls = false});
    if (!server && server.error().kind == launchers::LaunchError::Kind::missing_binary) {
      GTEST_SKIP() << server.error().message;
    }
    ASSERT_TRUE(server) << server.error().message;
    nginx_ = std::move(*server);
  }

  fs::path work() const { return work_->path(); }
  fs::path db() const { return work_->path() / "data" / "nuvex.db"; }
  fs::path downloads() const { return work_->path() / "dl"; }
  std::string url(std::string_view path) const { return nginx_->url(path); }

  // Adds the URL as a new item and gives its id.
  static std::optional<std::string> add_item(HarnessRun& run, const std::string& url) {
    auto added = run.ask("add " + url, 30s);
    if (!added) return std::nullopt;
    return testing::text_key(*added, "id");
  }

  // The one file left in the download folder: big.bin with the content's digest.
  void expect_one_whole_file() const {
    const auto files = files_under(downloads());
    ASSERT_EQ(files.size(), 1U) << "files left: " << ::testing::PrintToString(files);
    EXPECT_EQ(files[0].filename(), "big.bin");
    auto digest = fixtures::sha256_file_hex(files[0]);
    ASSERT_TRUE(digest) << digest.error();
    EXPECT_EQ(*digest, content_.sha256);
  }

  fixtures::ContentFile content_;
  std::optional<fixtures::TempDir> root_;
  std::optional<fixtures::TempDir> work_;
  std::unique_ptr<launchers::Nginx> nginx_;
};

// Killed while its first bytes arrive, before any checkpoint: the row already names the part
// file, so the restart starts over in it under the same name (it used to fetch "big (1).bin" and
// leave the old part file behind).
TEST_F(CrashMoment, AnItemKilledBeforeItsFirstCheckpointStartsOverInItsOwnPartFile) {
  std::string id;
  fs::path part;
  {
    HarnessRun run(work(), 0);
    ASSERT_TRUE(run.started());
    auto added = add_item(run, url("/slow/big.bin"));
    ASSERT_TRUE(added);
    id = *added;
    ASSERT_TRUE(run.ask("start_items " + id, 30s));
    ASSERT_TRUE(fixtures::eventually([&] { return part_file_under(downloads()).has_value(); }, 30s));
    part = *part_file_under(downloads());
    EXPECT_EQ(run.kill_now(), 128 + SIGKILL);
  }
  if (auto state = stored_state(db(), id)) {
    EXPECT_EQ(state->part_path, part);
    EXPECT_EQ(state->final_path.filename(), "big.bin");
  } else {
    ADD_FAILURE() << "the row names no part file";
  }

  HarnessRun run(work(), 1);
  ASSERT_TRUE(run.started());
  auto item = run.ask("item " + id, 30s);
  ASSERT_TRUE(item);
  EXPECT_NE(item->find(R"("status":"paused")"), std::string::npos) << *item;
  ASSERT_TRUE(run.ask("start_items " + id, 30s));
  auto completed = run.ask("wait_for completed 120", 130s);
  ASSERT_TRUE(completed);
  EXPECT_NE(completed->find(R"("ok":true)"), std::string::npos) << *completed;
  EXPECT_EQ(run.quit(), 0);
  expect_one_whole_file();
}

// Held after one step of its finish and killed there, the item comes back completed (file in
// place, stamped with the server's time) or finishes what it missed (file still under its part
// name): one file, its own name, the server's time.
class CrashWhileFinishing : public CrashMoment, public ::testing::WithParamInterface<const char*> {
 protected:
  std::uint64_t size() const override { return 1024ULL * 1024; }
};

TEST_P(CrashWhileFinishing, TheItemComesBackCompletedWithOneFile) {
  const std::string step = GetParam();
  std::string id;
  {
    HarnessRun run(work(), 0, {"--hold-finish", step});
    ASSERT_TRUE(run.started());
    auto stamped = run.ask(R"(update_settings {"downloads":{"useServerTimestamp":true}})", 30s);
    ASSERT_TRUE(stamped && stamped->find(R"("ok":true)") != std::string::npos);
    auto added = add_item(run, url("/big.bin"));
    ASSERT_TRUE(added);
    id = *added;
    // Not asked: a small file can reach the held step before the command's reply is written, and
    // asking takes every line up to the reply.
    ASSERT_TRUE(run.send("start_items " + id));
    auto held = run.next_line([&](std::string_view line) { return line.starts_with(R"({"held":")" + step); }, 60s);
    ASSERT_TRUE(held) << "the finish never reached " << step;
    EXPECT_EQ(run.kill_now(), 128 + SIGKILL);
  }
  EXPECT_EQ(stored_status(db(), id), "processing");

  HarnessRun run(work(), 1);
  ASSERT_TRUE(run.started());
  // Its first answer comes once the Core has started (the database is not read before that).
  auto item = run.ask("item " + id, 30s);
  ASSERT_TRUE(item);
  if (step == "checked") {
    // The file is still its part file: the item waits paused and finishes when started.
    EXPECT_NE(item->find(R"("status":"paused")"), std::string::npos) << *item;
    ASSERT_TRUE(run.ask("start_items " + id, 30s));
  } else {
    // The file is in place: the first answers already show it completed, never busy with no job.
    EXPECT_NE(item->find(R"("status":"completed")"), std::string::npos) << *item;
    auto bootstrap = run.ask("bootstrap", 30s);
    ASSERT_TRUE(bootstrap);
    EXPECT_EQ(bootstrap->find(R"("status":"processing")"), std::string::npos) << *bootstrap;
  }
  EXPECT_TRUE(fixtures::eventually([&] { return stored_status(db(), id) == "completed"; }, 60s))
      << "status " << stored_status(db(), id).value_or("none");
  EXPECT_EQ(run.quit(), 0);
  expect_one_whole_file();
  // The server's time too, also when the kill came between the move and the stamp.
  const auto seconds = [](const fs::path& path) {
    return std::chrono::floor<std::chrono::seconds>(fs::last_write_time(path).time_since_epoch()).count();
  };
  const auto files = files_under(downloads());
  ASSERT_EQ(files.size(), 1U);
  EXPECT_EQ(seconds(files[0]), seconds(content_.path));
}

INSTANTIATE_TEST_SUITE_P(Steps, CrashWhileFinishing, ::testing::Values("checked", "moved", "stamped"));

// Its final name taken by another file while it downloads, the finish moves it to a numbered name
// and is killed right after: the row named that name before the move, so the item comes back
// completed there (it used to come back paused under the taken name and fetch the file again).
TEST_F(CrashWhileFinishing, AFinishUnderANumberedNameKilledAfterItsMoveComesBackCompletedThere) {
  std::string id;
  fs::path other;
  {
    HarnessRun run(work(), 0, {"--hold-finish", "moved"});
    ASSERT_TRUE(run.started());
    auto added = add_item(run, url("/slow/big.bin"));
    ASSERT_TRUE(added);
    id = *added;
    ASSERT_TRUE(run.send("start_items " + id));
    ASSERT_TRUE(fixtures::eventually([&] { return part_file_under(downloads()).has_value(); }, 30s));
    other = part_file_under(downloads())->parent_path() / "big.bin";
    {
      std::ofstream out(other, std::ios::binary);
      out << "another file of the same name";
    }
    auto held = run.next_line([](std::string_view line) { return line.starts_with(R"({"held":"moved")"); }, 60s);
    ASSERT_TRUE(held) << "the finish never reached its move";
    EXPECT_NE(held->find("big (1).bin"), std::string::npos) << *held;
    EXPECT_EQ(run.kill_now(), 128 + SIGKILL);
  }

  HarnessRun run(work(), 1);
  ASSERT_TRUE(run.started());
  auto item = run.ask("item " + id, 30s);
  ASSERT_TRUE(item);
  EXPECT_NE(item->find(R"("status":"completed")"), std::string::npos) << *item;
  EXPECT_NE(item->find(R"("fileName":"big (1).bin")"), std::string::npos) << *item;
  EXPECT_EQ(run.quit(), 0);
  const auto files = files_under(downloads());
  EXPECT_EQ(files.size(), 2U) << ::testing::PrintToString(files);
  auto digest = fixtures::sha256_file_hex(other.parent_path() / "big (1).bin");
  ASSERT_TRUE(digest) << digest.error();
  EXPECT_EQ(*digest, content_.sha256);
  EXPECT_EQ(fs::file_size(other), std::string_view("another file of the same name").size());
}

}  // namespace
}  // namespace nuvex::core::manager::core
