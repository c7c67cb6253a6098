/*
 * Checks how the update settings are loaded from and saved to their JSON file, each test working
 * in its own temporary folder. Loading is tolerant: a missing or malformed file gives the default
 * record, not an error. Saving is strict: the text is compared byte for byte with a golden file,
 * and a save that breaks off must leave the previous file in place. The history list is tested in
 * memory, without a file.
 */
#include "app/update/update_config.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "nuvex-base/json/parse.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::update {
namespace {

using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::text_or_empty;
using nuvex::testing::fixtures::write_text_file;

// file is computed from dir, so dir must stay declared first. No file is written here, so a fresh
// ConfigDir stands for a missing one.
struct ConfigDir {
  TempDir dir = TempDir::create("updates").value();
  std::filesystem::path file = update_config_path(dir.path());
};

TEST(UpdateConfig, LoadsTheDefaultsWhenTheFileIsMissingOrNotTheRecord) {
  ConfigDir d;
  EXPECT_EQ(load_update_config(d.file), UpdateConfig{});
  EXPECT_EQ(UpdateConfig{}.channel, "stable");
  // One fault rejects the whole record. The rows with a good stableFeed prove it: a loader that
  // kept the sound fields would return "/x" there and differ from the defaults. A repeated key and
  // a second object after the first count as faults too.
  const char* broken[] = {
      R"({"channel":null,"stableFeed":"/x"})",
      R"({"history":3,"stableFeed":"/x"})",
      R"({"channel":"developer","channel":"developer"})",
      R"({"stableFeed":"/x"} {})",
      R"({"lastError":5})",
      "[]",
      "not json",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(write_text_file(d.file, text));
    EXPECT_EQ(load_update_config(d.file), UpdateConfig{});
  }
}

TEST(UpdateConfig, AnEmptyChannelLoadsAsStableAndOthersStayAsStored) {
  ConfigDir d;
  const std::pair<const char*, const char*> rows[] = {
      {R"({"channel":""})", "stable"},
      {R"({"channel":"nightly"})", "nightly"},
      {R"({"channel":"developer","devFeed":"/f"})", "developer"},
  };
  for (const auto& [text, channel] : rows) {
    ASSERT_TRUE(write_text_file(d.file, text));
    EXPECT_EQ(load_update_config(d.file).channel, channel) << text;
  }
  // Any channel but "developer" reads the stable feed.
  UpdateConfig nightly{.channel = "nightly", .stable_feed = "s", .dev_feed = "d", .history = {}, .pending = {}, .last_error = {}};
  // The channel name is kept as stored, but only the choice of feed depends on it, so "nightly"
  // gives "s" and not "d".
  EXPECT_EQ(nightly.channel_feed(), "s");
}

TEST(UpdateConfig, AnUnknownKeyLoadsAndTheNextSaveDropsIt) {
  ConfigDir d;
  ASSERT_TRUE(write_text_file(d.file, "{\"channel\":\"developer\",\"extra\":[1,2]}\n"));
  UpdateConfig config = load_update_config(d.file);
  EXPECT_EQ(config.channel, "developer");
  save_update_config(d.file, config);
  EXPECT_EQ(text_or_empty(d.file).find("extra"), std::string::npos);
  EXPECT_EQ(load_update_config(d.file), config);
}

TEST(UpdateConfig, SavesTwoSpaceTextInFieldOrderAsTheGoldenFile) {
  ConfigDir d;
  // The second history entry is a bare 3 on purpose: entries are kept as raw JSON, so one of an
  // unexpected shape must survive saving and loading.
  UpdateConfig config{
      .channel = "developer",
      .stable_feed = "https://updates.example/stable/",
      .dev_feed = "/srv/feed",
      .history = {*json::parse(R"({"version":"1.1.0","at":"1700000000","channel":"developer","outcome":"installing"})"),
                  json::Value(3)},
      .pending = *json::parse(R"({"to":"1.1.0","file":"/data/updates/vandu-1.1.0.run"})"),
      .last_error = "the installer did not start",
  };
  save_update_config(d.file, config);
  auto golden = read_text_file(std::filesystem::path(VANDU_SOURCE_DIR) / "app/tests/update/fixtures/updates.golden.json");
  ASSERT_TRUE(golden) << golden.error();
  EXPECT_EQ(text_or_empty(d.file), *golden);
  EXPECT_EQ(load_update_config(d.file), config);
  // The temporary sibling must be gone once the save has succeeded.
  EXPECT_FALSE(std::filesystem::exists(d.dir / "updates.json.tmp"));

  save_update_config(d.file, UpdateConfig{});
  // Empty fields are still written, pending and lastError as null, and the text ends without a
  // newline.
  EXPECT_EQ(text_or_empty(d.file),
            "{\n  \"channel\": \"stable\",\n  \"stableFeed\": \"\",\n  \"devFeed\": \"\",\n  \"history\": [],\n"
            "  \"pending\": null,\n  \"lastError\": null\n}");
}

TEST(UpdateConfig, TheFiftyFirstEntryDropsTheOldest) {
  UpdateConfig config;
  // Pushes 0 to 50. The last push makes 51 entries, so 0 falls off the front and 1 to 50 remain.
  for (int i = 0; i < 51; ++i) push_update_history(config, json::Value(i));
  ASSERT_EQ(config.history.size(), kHistoryLimit);
  EXPECT_EQ(config.history.front(), json::Value(1));
  EXPECT_EQ(config.history.back(), json::Value(50));
}

// Writes the temporary sibling, then fails where the rename would come.
std::expected<platform::AtomicWriteResult, platform::AtomicWriteError> failing_rename(
    const std::filesystem::path& path, std::string_view text, mode_t, const platform::AtomicWriteOptions& options) {
  (void)write_text_file(options.temp_path, text);
  // By now only the temporary file has been written; the target is untouched, as it is when a real
  // rename fails.
  return std::unexpected(platform::AtomicWriteError{.step = platform::AtomicWriteStep::rename,
                                                    .file = options.temp_path,
                                                    .target = path,
                                                    .code = std::make_error_code(std::errc::cross_device_link)});
}

TEST(UpdateConfig, AFailedRenameKeepsTheOldFile) {
  ConfigDir d;
  ASSERT_TRUE(write_text_file(d.file, R"({"channel":"developer"})"));
  save_update_config_with(failing_rename, d.file, UpdateConfig{});
  EXPECT_EQ(text_or_empty(d.file), R"({"channel":"developer"})");
  EXPECT_EQ(load_update_config(d.file).channel, "developer");
}

}  // namespace
}  // namespace nuvex::app::update
