#include "app/integration/browser_launch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::integration {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

TEST(BrowserPrograms, FollowTheIdExactlyAndTakeAnUnknownIdAsChrome) {
  EXPECT_EQ(browser_programs("chromium")[1], "chromium-browser");
  EXPECT_EQ(browser_programs("firefox")[1], "firefox-esr");
  EXPECT_EQ(browser_programs("Edge")[0], "google-chrome-stable");
  EXPECT_EQ(browser_programs("chrome-for-testing")[0], "google-chrome-stable");
}

TEST(LaunchBrowser, AMissingProgramIsNotInstalled) {
  auto dir = *TempDir::create("launch-none");
  platform::FakeEnvironment env({{"PATH", dir.path().native() + "::/nonexistent"}});
  auto launched = launch_browser("zen", env);
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), "Could not start the browser: zen is not installed");
}

TEST(LaunchBrowser, StartsTheProgramFoundOnThePathAndDoesNotWaitForIt) {
  auto dir = *TempDir::create("launch");
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "empty");
  ASSERT_TRUE(write_text_file(dir / "bin" / "chromium-browser",
                              "#!/bin/sh\n"
                              "echo started > \"$(dirname \"$0\")/../started\"\n"
                              "while [ ! -e \"$(dirname \"$0\")/../release\" ]; do sleep 0.02; done\n"
                              "echo ended > \"$(dirname \"$0\")/../ended\"\n"));
  fs::permissions(dir / "bin" / "chromium-browser", fs::perms::owner_all);
  platform::FakeEnvironment env({{"PATH", (dir / "empty").native() + ":" + (dir / "bin").native()}});

  auto launched = launch_browser("chromium", env);
  ASSERT_TRUE(launched) << launched.error();
  ASSERT_TRUE(eventually([&] { return fs::exists(dir / "started"); }));
  EXPECT_FALSE(fs::exists(dir / "ended")) << "the call returned while the browser runs";
  ASSERT_TRUE(write_text_file(dir / "release", ""));
  EXPECT_TRUE(eventually([&] { return fs::exists(dir / "ended"); }));
}

}  // namespace
}  // namespace nuvex::app::integration
