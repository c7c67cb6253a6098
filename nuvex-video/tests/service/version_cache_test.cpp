#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "nuvex-video/service/version_cache.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::service {
namespace {

const FileStamp kStamp{100, 7};

TEST(VersionCache, ACallerAtTheSameTimeWaitsForTheRunUnderWay) {
  VersionCache cache;
  const VersionLookup first = cache.find_or_read("/usr/bin/ffmpeg", kStamp, {});
  ASSERT_TRUE(first.read_it);
  // Whether the second caller is already waiting when the answer comes or looks only after it,
  // it gets the first caller's version and no turn of its own.
  VersionLookup second;
  std::jthread other([&] { second = cache.find_or_read("/usr//bin/./ffmpeg", kStamp, {}); });
  cache.finish("/usr/bin/ffmpeg", kStamp, "5.1.6");
  other.join();
  EXPECT_FALSE(second.read_it);
  EXPECT_EQ(second.version, "5.1.6");
  EXPECT_EQ(cache.find("/usr/bin/ffmpeg", kStamp), "5.1.6");
}

TEST(VersionCache, ARunWithoutAVersionPassesTheTurnOn) {
  VersionCache cache;
  ASSERT_TRUE(cache.find_or_read("/usr/bin/yt-dlp", kStamp, {}).read_it);
  VersionLookup second;
  std::jthread other([&] { second = cache.find_or_read("/usr/bin/yt-dlp", kStamp, {}); });
  cache.finish("/usr/bin/yt-dlp", kStamp, std::nullopt);
  other.join();
  EXPECT_TRUE(second.read_it);
  EXPECT_FALSE(second.version.has_value());
}

TEST(VersionCache, AnotherStampOrProgramIsReadAtOnce) {
  VersionCache cache;
  ASSERT_TRUE(cache.find_or_read("/usr/bin/ffmpeg", kStamp, {}).read_it);
  // A replaced program (a new stamp) and another program do not wait for the run under way.
  EXPECT_TRUE(cache.find_or_read("/usr/bin/ffmpeg", FileStamp{200, 7}, {}).read_it);
  EXPECT_TRUE(cache.find_or_read("/usr/bin/ffprobe", kStamp, {}).read_it);
  // A stored version of an older stamp is not given for the new one.
  cache.finish("/usr/bin/ffprobe", kStamp, "5.1.6");
  EXPECT_TRUE(cache.find_or_read("/usr/bin/ffprobe", FileStamp{300, 7}, {}).read_it);
}

TEST(VersionCache, AStoppedWaitGivesNothing) {
  VersionCache cache;
  ASSERT_TRUE(cache.find_or_read("/usr/bin/deno", kStamp, {}).read_it);
  std::stop_source stop;
  VersionLookup waited{std::string("unset"), true};
  std::jthread other([&] { waited = cache.find_or_read("/usr/bin/deno", kStamp, stop.get_token()); });
  stop.request_stop();
  other.join();
  EXPECT_FALSE(waited.read_it);
  EXPECT_FALSE(waited.version.has_value());
}

TEST(VersionCache, ClearForgetsTheFileToo) {
  const auto dir = testing::fixtures::TempDir::create("version-cache").value();
  const std::filesystem::path file = dir.path() / "tools/versions.json";
  {
    VersionCache cache(file);
    ASSERT_TRUE(cache.find_or_read("/usr/bin/ffmpeg", kStamp, {}).read_it);
    cache.finish("/usr/bin/ffmpeg", kStamp, "5.1.6");
    ASSERT_TRUE(cache.find_or_read("/usr/bin/ffprobe", kStamp, {}).read_it);
    cache.finish("/usr/bin/ffprobe", kStamp, "5.1.6");
  }
  VersionCache next(file);
  EXPECT_EQ(next.find("/usr/bin/ffmpeg", kStamp), "5.1.6") << "the folder was made";
  EXPECT_EQ(next.find("/usr/bin/ffprobe", kStamp), "5.1.6");
  next.clear();
  EXPECT_EQ(next.find("/usr/bin/ffmpeg", kStamp), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(VersionCache(file).find("/usr/bin/ffprobe", kStamp), std::nullopt);
}

}  // namespace
}  // namespace nuvex::video::service
