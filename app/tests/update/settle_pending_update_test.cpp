#include "app/update/settle_pending_update.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/update/update_config.hpp"
#include "app/update/update_paths.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::update {
namespace {

using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::text_or_empty;
using nuvex::testing::fixtures::write_text_file;

constexpr std::uint64_t kNow = 1'800'000'000;
const std::string kFailedText = "The installer didn't finish \u2014 Vandu 1.0.9 is still installed and working.";

std::chrono::system_clock::time_point at_seconds(std::uint64_t seconds) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

struct DataDir {
  TempDir dir = TempDir::create("settle").value();
  std::filesystem::path file = update_config_path(dir.path());
  std::filesystem::path package = updates_folder(dir.path()) / "vandu-1.1.0-linux-x86_64.run";

  DataDir() {
    std::filesystem::create_directories(package.parent_path());
    EXPECT_TRUE(write_text_file(package, "#!/bin/sh\n"));
  }
  // `pending` as JSON text, the package's path where it says FILE.
  void write_pending(std::string pending, std::string last_error = R"("it failed")") {
    if (auto at = pending.find("FILE"); at != std::string::npos) pending.replace(at, 4, package.string());
    EXPECT_TRUE(write_text_file(file, R"({"channel":"stable","history":[],"pending":)" + pending +
                                          R"(,"lastError":)" + last_error + "}"));
  }
  UpdateConfig config() const { return load_update_config(file); }
  std::string last_entry() const {
    const UpdateConfig c = config();
    return c.history.empty() ? std::string() : json::to_text(c.history.back());
  }
};

std::string entry(std::string_view version, std::string_view from, std::string_view channel, std::string_view outcome,
                  std::string_view detail) {
  return R"({"at":")" + std::to_string(kNow) + R"(","channel":)" + std::string(channel) + R"(,"detail":)" +
         std::string(detail) + R"(,"from":)" + std::string(from) + R"(,"outcome":")" + std::string(outcome) +
         R"(","version":")" + std::string(version) + R"("})";
}

TEST(SettlePendingUpdate, WithoutAPendingRecordNothingIsLoggedOrWritten) {
  DataDir d;
  const std::string stored = R"({"channel":"developer","extra":1,"pending":null})";
  ASSERT_TRUE(write_text_file(d.file, stored));
  log::CapturedLog log;
  settle_pending_update(d.dir.path(), "1.0.9", at_seconds(kNow));
  EXPECT_EQ(text_or_empty(d.file), stored);
  EXPECT_TRUE(log.sink().lines().empty());
}

TEST(SettlePendingUpdate, TheTargetRunningIsInstalled) {
  DataDir d;
  d.write_pending(R"({"from":"1.0.9","to":"1.1.0","channel":"stable","at":")" + std::to_string(kNow - 5) +
                  R"(","file":"FILE"})");
  log::CapturedLog log;
  settle_pending_update(d.dir.path(), "1.1.0", at_seconds(kNow));
  const UpdateConfig c = d.config();
  EXPECT_TRUE(c.pending.is_null());
  EXPECT_EQ(c.last_error, std::nullopt);
  EXPECT_EQ(d.last_entry(), entry("1.1.0", R"("1.0.9")", R"("stable")", "installed", "null"));
  EXPECT_FALSE(std::filesystem::exists(d.package));
  EXPECT_TRUE(log.contains("update settled"));
  EXPECT_TRUE(log.contains("ok=true"));
}

// (pending record, whether it waits, the history entry it settles with otherwise)
struct Row {
  const char* name;
  std::string pending;
  bool waits;
  std::string settled;
  bool package_deleted = true;
};

TEST(SettlePendingUpdate, AnotherVersionWaitsThreeMinutesThenFails) {
  const std::string failed = std::string(R"(")") + kFailedText + R"(")";
  const auto at = [](std::int64_t ago) { return std::to_string(static_cast<std::int64_t>(kNow) - ago); };
  const Row rows[] = {
      {"60 s ago", R"({"from":"1.0.9","to":"1.1.0","channel":"stable","at":")" + at(60) + R"(","file":"FILE"})", true, ""},
      {"179 s ago", R"({"to":"1.1.0","at":")" + at(179) + R"(","file":"FILE"})", true, ""},
      {"180 s ago", R"({"from":"1.0.9","to":"1.1.0","channel":"stable","at":")" + at(180) + R"(","file":"FILE"})", false,
       entry("1.1.0", R"("1.0.9")", R"("stable")", "failed", failed)},
      {"in the future", R"({"to":"1.1.0","at":")" + at(-600) + R"(","file":"FILE"})", true, ""},
      {"at with a plus", R"({"to":"1.1.0","at":"+)" + at(30) + R"(","file":"FILE"})", true, ""},
      {"at missing", R"({"to":"1.1.0","file":"FILE"})", false, entry("1.1.0", "null", "null", "failed", failed)},
      {"at a number", R"({"to":"1.1.0","at":)" + at(10) + R"(,"file":"FILE"})", false,
       entry("1.1.0", "null", "null", "failed", failed)},
      {"at not digits", R"({"to":"1.1.0","at":"17e8","file":"FILE"})", false,
       entry("1.1.0", "null", "null", "failed", failed)},
      {"at negative", R"({"to":"1.1.0","at":"-5","file":"FILE"})", false, entry("1.1.0", "null", "null", "failed", failed)},
      {"not an object", R"(["FILE"])", false, entry("", "null", "null", "failed", failed), false},
      {"to not a text", R"({"to":110,"at":"0","file":"FILE"})", false, entry("", "null", "null", "failed", failed)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DataDir d;
    d.write_pending(row.pending, "null");
    const std::string before = text_or_empty(d.file);
    log::CapturedLog log;
    settle_pending_update(d.dir.path(), "1.0.9", at_seconds(kNow));
    if (row.waits) {
      EXPECT_EQ(text_or_empty(d.file), before);
      EXPECT_TRUE(log.contains("update still installing; not settled yet"));
      EXPECT_TRUE(std::filesystem::exists(d.package));
      continue;
    }
    const UpdateConfig c = d.config();
    EXPECT_TRUE(c.pending.is_null());
    EXPECT_EQ(c.last_error, kFailedText);
    EXPECT_EQ(d.last_entry(), row.settled);
    EXPECT_EQ(std::filesystem::exists(d.package), !row.package_deleted);
    EXPECT_TRUE(log.contains("ok=false"));
  }
}

TEST(SettlePendingUpdate, AFullHistoryStaysAtFifty) {
  DataDir d;
  UpdateConfig config;
  for (int i = 0; i < 50; ++i) config.history.emplace_back(json::Value(i));
  config.pending = json::Value(json::Object{{"to", json::Value("1.0.9")}});
  save_update_config(d.file, config);
  settle_pending_update(d.dir.path(), "1.0.9", at_seconds(kNow));
  const UpdateConfig after = d.config();
  ASSERT_EQ(after.history.size(), 50U);
  EXPECT_EQ(json::to_text(after.history.front()), "1");
  EXPECT_EQ(d.last_entry(), entry("1.0.9", "null", "null", "installed", "null"));
}

// The record is a file any program of the user's can write: a `file` outside the data folder's
// `updates` (or one reaching out of it through a link or "..") is never deleted.
TEST(SettlePendingUpdate, DeletesOnlyPackagesInTheUpdatesFolder) {
  DataDir d;
  const std::filesystem::path outside = d.dir / "precious.txt";
  ASSERT_TRUE(write_text_file(outside, "keep"));
  std::filesystem::create_directories(d.dir / "elsewhere");
  std::filesystem::create_directory_symlink(d.dir / "elsewhere", updates_folder(d.dir.path()) / "link");
  ASSERT_TRUE(write_text_file(d.dir / "elsewhere" / "kept.run", "keep"));
  const std::filesystem::path targets[] = {outside, updates_folder(d.dir.path()) / ".." / "precious.txt",
                                           updates_folder(d.dir.path()) / "link" / "kept.run", "precious.txt"};
  for (const auto& target : targets) {
    SCOPED_TRACE(target.string());
    d.write_pending(json::to_text(json::Value(json::Object{{"to", json::Value("1.0.9")}, {"file", json::Value(target.string())}})));
    settle_pending_update(d.dir.path(), "1.0.9", at_seconds(kNow));
    EXPECT_TRUE(d.config().pending.is_null());
  }
  EXPECT_EQ(text_or_empty(outside), "keep");
  EXPECT_EQ(text_or_empty(d.dir / "elsewhere" / "kept.run"), "keep");
}

}  // namespace
}  // namespace nuvex::app::update
