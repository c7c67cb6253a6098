#include "app/integration/integration.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/integration/host_copy.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-native-host/registration/browser_folders.hpp"
#include "nuvex-native-host/registration/extension_ids.hpp"
#include "nuvex-native-host/registration/linux_host_registry.hpp"
#include "nuvex-native-host/registration/manifest.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::integration {
namespace {

namespace fs = std::filesystem;
namespace reg = native_host::registration;
using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

struct FileIdentity {
  ino_t inode;
  timespec modified;
  mode_t mode;
};

FileIdentity identity(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return {st.st_ino, st.st_mtim, st.st_mode & 07777};
}

// A user in a temporary folder, the program in "app/bin" with its host beside it.
class Integration : public ::testing::Test {
 protected:
  Integration() {
    env.set("HOME", (dir / "home").native());
    env.set("XDG_CONFIG_HOME", (dir / "config").native());
    fs::create_directories(dir / "app" / "bin");
    EXPECT_TRUE(write_text_file(bundled(), "host version two\n"));
  }

  fs::path bundled() const { return dir / "app" / "bin" / "vandu-native-host"; }
  fs::path data() const { return dir / "data"; }
  fs::path stable() const { return data() / "bin" / "vandu-native-host"; }
  // Every browser's own folder, as if each had run here once.
  void make_every_browser_folder() {
    for (auto browser : reg::kDefaultOrder) fs::create_directories(reg::browser_manifest_folder(browser, env).parent_path());
  }
  void use_app_image() { env.set("APPIMAGE", (dir / "Vandu.AppImage").native()); }

  TempDir dir = *TempDir::create("integration");
  platform::FakeEnvironment env;
  reg::LinuxHostRegistry registry;
  IntegrationSite site{env, registry, dir / "app" / "bin" / "vandu", dir / "data"};
};

TEST_F(Integration, TheStatusListsElevenBrowsersAgainstTheBundledHostAndWritesNothing) {
  auto status = build_integration_status(site);
  EXPECT_EQ(status.host_path, bundled().native());
  EXPECT_TRUE(status.host_exists);
  ASSERT_EQ(status.browsers.size(), 11u);
  EXPECT_EQ(status.browsers.front().browser, reg::Browser::Chrome);
  EXPECT_EQ(status.browsers.back().browser, reg::Browser::Waterfox);
  for (const auto& row : status.browsers) EXPECT_FALSE(row.registered);
  EXPECT_EQ(status.extension_id, reg::builtin_chrome_extension_id());
  EXPECT_EQ(status.firefox_extension_id, reg::builtin_firefox_extension_id());
  EXPECT_EQ(status.allowed_extension_ids, reg::allowed_chrome_extension_ids());
  EXPECT_FALSE(fs::exists(data())) << "no bin, no app-path, no manifests";

  auto tree = json::write_value(status);
  ASSERT_TRUE(tree);
  EXPECT_EQ(json::to_text(*tree->find("storeUrls")), R"({"chrome":null,"edge":null,"firefox":null})");
  auto text = json::write_text(status);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with(R"({"hostPath":")")) << *text;
}

TEST_F(Integration, RepairRegistersEveryBrowserWithTheBuiltInIds) {
  make_every_browser_folder();
  auto status = ensure_integration(site);
  ASSERT_TRUE(status) << status.error();
  for (const auto& row : status->browsers) {
    EXPECT_TRUE(row.registered) << reg::browser_key(row.browser);
    EXPECT_TRUE(row.points_to_this_host) << reg::browser_key(row.browser);
  }
  EXPECT_EQ(status->browsers[0].allowed, reg::chrome_origins(reg::allowed_chrome_extension_ids()));
  EXPECT_TRUE(fs::exists(data() / "native-messaging" / "com.quorvale.vandu.chromium.json"));
}

TEST_F(Integration, RepairRegistersOnlyTheBrowsersWhoseFolderExists) {
  fs::create_directories(dir / "config" / "chromium");
  auto status = ensure_integration(site);
  ASSERT_TRUE(status) << status.error();
  for (const auto& row : status->browsers) {
    EXPECT_EQ(row.registered, row.browser == reg::Browser::Chromium) << reg::browser_key(row.browser);
  }
  EXPECT_TRUE(fs::is_symlink(reg::browser_key_path(reg::Browser::Chromium, env)));
  EXPECT_FALSE(fs::exists(dir / "config" / "google-chrome")) << "no folder made for a browser that never ran";
  EXPECT_FALSE(fs::exists(dir / "home" / ".mozilla"));
}

// Debian's Chromium before its first run: no profile folder, only its program on $PATH.
TEST_F(Integration, ABrowserFoundByItsProgramOnThePathIsInstalledAndRegistered) {
  fs::create_directories(dir / "bin");
  EXPECT_TRUE(write_text_file(dir / "bin" / "chromium", "#!/bin/sh\n"));
  fs::permissions(dir / "bin" / "chromium", fs::perms::owner_all);
  env.set("PATH", "/nonexistent:" + (dir / "bin").native());
  auto shown = build_integration_status(site);
  for (const auto& row : shown.browsers) {
    EXPECT_EQ(row.installed, row.browser == reg::Browser::Chromium) << reg::browser_key(row.browser);
  }
  auto status = ensure_integration(site);
  ASSERT_TRUE(status) << status.error();
  for (const auto& row : status->browsers) {
    EXPECT_EQ(row.registered, row.browser == reg::Browser::Chromium) << reg::browser_key(row.browser);
  }
}

TEST_F(Integration, WithoutAnyBrowserFolderNothingIsRegisteredAndTheStatusStillComes) {
  auto status = ensure_integration(site);
  ASSERT_TRUE(status) << status.error();
  for (const auto& row : status->browsers) EXPECT_FALSE(row.registered) << reg::browser_key(row.browser);
  EXPECT_FALSE(fs::exists(data() / "native-messaging"));
}

TEST_F(Integration, RepairKeepsTheIdsRegisteredByHandAndAddsThoseOfTheEnvironment) {
  make_every_browser_folder();
  const std::string by_hand(32, 'b');
  const std::string from_env(32, 'c');
  fs::create_directories(data() / "native-messaging");
  ASSERT_TRUE(write_text_file(data() / "native-messaging" / "com.quorvale.vandu.chromium.json",
                              R"({"allowed_origins":["chrome-extension://)" + by_hand + R"(/"],"name":"com.quorvale.vandu"})"));
  ASSERT_TRUE(write_text_file(data() / "native-messaging" / "com.quorvale.vandu.firefox.json",
                              R"({"allowed_extensions":["tester@example.org"]})"));
  env.set("VANDU_EXTENSION_IDS", from_env + ", other@example.org");

  auto status = ensure_integration(site);
  ASSERT_TRUE(status) << status.error();
  auto chrome = reg::allowed_chrome_extension_ids();
  chrome.push_back(from_env);
  chrome.push_back(by_hand);
  EXPECT_EQ(status->browsers[0].allowed, reg::chrome_origins(chrome));
  auto firefox = reg::allowed_firefox_extension_ids();
  firefox.push_back("other@example.org");
  firefox.push_back("tester@example.org");
  auto firefox_row = std::ranges::find(status->browsers, reg::Browser::Firefox, &reg::BrowserStatus::browser);
  ASSERT_NE(firefox_row, status->browsers.end());
  EXPECT_EQ(firefox_row->allowed, firefox);

  // A second start finds the same lists and writes nothing new.
  env.set("VANDU_EXTENSION_IDS", "");
  auto again = ensure_integration(site);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->browsers[0].allowed, reg::chrome_origins(chrome));
}

TEST_F(Integration, RepairWithoutAHostRegistersNothing) {
  fs::remove(bundled());
  auto status = ensure_integration(site);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Native host not found at " + bundled().native());
  EXPECT_FALSE(fs::exists(data() / "native-messaging"));
  EXPECT_FALSE(fs::is_symlink(reg::browser_key_path(reg::Browser::Chrome, env)));
  EXPECT_FALSE(build_integration_status(site).host_exists);
}

TEST_F(Integration, RepairReportsTheRegistrationsMessage) {
  fs::create_directories(dir / "config");
  ASSERT_TRUE(write_text_file(dir / "config" / "google-chrome", "a file"));
  auto status = ensure_integration(site);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(),
            (dir / "config" / "google-chrome" / "NativeMessagingHosts").native() + ": Not a directory (os error 20)");
}

TEST_F(Integration, UnderAnAppImageAStableCopyIsMadeAndTheAppPathWritten) {
  use_app_image();
  auto status = build_integration_status(site);
  EXPECT_EQ(status.host_path, stable().native());
  EXPECT_TRUE(status.host_exists);
  EXPECT_EQ(*read_text_file(stable()), "host version two\n");
  EXPECT_EQ(identity(stable()).mode, 0755u);
  EXPECT_FALSE(fs::exists(data() / "bin" / "vandu-native-host.tmp"));
  EXPECT_EQ(*read_text_file(data() / "app-path"), (dir / "Vandu.AppImage").native());
}

TEST_F(Integration, UnderAnAppImageACopyOfEqualContentIsLeftAloneWhileTheAppPathIsRewritten) {
  use_app_image();
  fs::create_directories(data() / "bin");
  ASSERT_TRUE(write_text_file(stable(), "host version two\n"));
  ASSERT_TRUE(write_text_file(data() / "app-path", "/old/Vandu.AppImage"));
  auto before = identity(stable());

  EXPECT_EQ(install_native_host(site), stable());
  auto after = identity(stable());
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
  EXPECT_EQ(*read_text_file(data() / "app-path"), (dir / "Vandu.AppImage").native());
}

TEST_F(Integration, UnderAnAppImageACopyOfEqualSizeButOtherContentIsReplaced) {
  use_app_image();
  fs::create_directories(data() / "bin");
  ASSERT_TRUE(write_text_file(stable(), "host version one\n"));  // the same size
  auto before = identity(stable());

  EXPECT_EQ(install_native_host(site), stable());
  EXPECT_EQ(*read_text_file(stable()), "host version two\n");
  EXPECT_NE(identity(stable()).inode, before.inode) << "replaced through the temporary file";
}

TEST_F(Integration, AFailedCopyIsLoggedAndTheBundledHostUsed) {
  use_app_image();
  fs::create_directories(data());
  ASSERT_TRUE(write_text_file(data() / "bin", "a file"));
  log::CapturedLog captured;
  EXPECT_EQ(install_native_host(site), bundled());
  EXPECT_TRUE(captured.contains("could not install stable native host copy: cannot create " + (data() / "bin").native()));
}

}  // namespace
}  // namespace nuvex::app::integration
