/*
 * Tests the commands that tie the app to the browser extension: its status, the repair of the host
 * registration, the store page, the extension folders, and the update of yt-dlp. An
 * IntegrationHome supplies the environment and the host program, so files are looked for under a
 * test folder. PresenceApp adds a clock that stands still, which makes times in the status exact.
 * The status tests put presence data straight into the Core and read it back through the command.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "nuvex-native-host/registration/browser_folders.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/integration_home.hpp"

namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
namespace mc = core::manager::core;
namespace reg = native_host::registration;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::IntegrationHome;
using testing::json_of;

// Milliseconds since the Unix epoch, the unit of all times given to the Core and read from the
// status here.
constexpr std::int64_t kNow = 1'750'000'000'000;

// A Core whose wall clock stands still at `now` until the test moves it.
struct PresenceApp {
  // The clock's lambda copies the shared_ptr, so it and the test use one atomic and the lambda
  // holds no reference to this struct. The order of the members matters: `app` is built from
  // `now`, and `home` from `app`.
  std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(kNow);
  CoreApp app = CoreApp::make([now = now] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(now->load()));
  });
  IntegrationHome home{app};

  // A reply that isn't JSON is reported here, and a null value is returned so that the test can go
  // on.
  json::Value status() {
    auto reply = call(app.app, "integration_status");
    auto value = json::parse(json_of(reply));
    EXPECT_TRUE(value) << json_of(reply);
    return value ? *value : json::Value();
  }
};

// "(missing)" keeps an absent key apart from one whose value is null, which comes back as "null".
std::string status_text_at(const json::Value& status, std::string_view key) {
  const json::Value* v = status.find(key);
  return v ? json::to_text(*v) : "(missing)";
}

TEST(IntegrationStatusCommand, AnExtensionNeverHeardFrom) {
  PresenceApp p;
  json::Value status = p.status();
  EXPECT_EQ(status_text_at(status, "lastSeen"), "null");
  EXPECT_EQ(status_text_at(status, "extensionConnected"), "false");
  EXPECT_EQ(status_text_at(status, "extensionVersion"), "null");
  EXPECT_EQ(status_text_at(status, "extensionInstallType"), "null");
  EXPECT_EQ(status_text_at(status, "extensionOutdated"), "false");
  EXPECT_EQ(status_text_at(status, "extensionBrowsers"), "{}");
  EXPECT_EQ(status_text_at(status, "appVersion"), R"("1.0.9")");
  EXPECT_EQ(status_text_at(status, "now"), std::to_string(kNow));
  // The list has its eleven rows even though no manifest folder exists yet.
  EXPECT_EQ(status.find("browsers")->as_array()->size(), 11u);
  EXPECT_EQ(status_text_at(status, "hostPath"), json::to_text(json::Value(p.home.host().native())));
  EXPECT_EQ(status_text_at(status, "hostExists"), "true");
  EXPECT_FALSE(fs::exists(p.home.manifests())) << "the status registers nothing";
}

TEST(IntegrationStatusCommand, ConnectedForLessThanTenMinutesAfterTheLastRequest) {
  // The limit is exclusive: ten minutes are 10 * 60 * 1000 = 600000 ms, so 599999 ms still counts
  // as connected and 600000 ms does not. lastSeen is reported in either case.
  struct Case {
    std::int64_t ago;
    bool connected;
  } cases[] = {{0, true}, {599'999, true}, {600'000, false}, {3'600'000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ago);
    // A new app for each row, so the time seen in one row can't carry over to the next.
    PresenceApp p;
    p.app.core->mark_extension_seen(kNow - c.ago);
    json::Value status = p.status();
    EXPECT_EQ(status_text_at(status, "lastSeen"), std::to_string(kNow - c.ago));
    EXPECT_EQ(status_text_at(status, "extensionConnected"), c.connected ? "true" : "false");
    EXPECT_GE(*status.find("now")->as_u64(), *status.find("lastSeen")->as_u64());
  }
}

TEST(IntegrationStatusCommand, OutdatedOnlyForAHandLoadedExtensionOlderThanThisProgram) {
  // Both conditions are needed. "admin" with 0.9.0 is older than the program's 1.0.9 but isn't
  // loaded by hand, and "development" with 1.0.9 is equal, not older. The last row must not be
  // flagged either: as numbers 10 is above 9, though as text "1.0.10" sorts before "1.0.9".
  struct Case {
    const char* install_type;
    const char* version;
    bool outdated;
  } cases[] = {
      {"normal", "1.0.0", false},     {"admin", "0.9.0", false},       {"development", "1.0.8", true},
      {"development", "1.0.9", false}, {"development", "v1.0.10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.install_type) + " " + c.version);
    PresenceApp p;
    p.app.core->mark_extension_seen(kNow - 5);
    // The hello carries the browser, version and install type. Its time is what extensionBrowsers
    // shows for "edge", here kNow - 5 = 1749999999995.
    p.app.core->record_extension_hello("edge", c.version, c.install_type, kNow - 5);
    json::Value status = p.status();
    EXPECT_EQ(status_text_at(status, "extensionVersion"), json::to_text(json::Value(c.version)));
    EXPECT_EQ(status_text_at(status, "extensionInstallType"), json::to_text(json::Value(c.install_type)));
    EXPECT_EQ(status_text_at(status, "extensionOutdated"), c.outdated ? "true" : "false");
    EXPECT_EQ(status_text_at(status, "extensionBrowsers"), R"({"edge":)" + std::to_string(kNow - 5) + "}");
  }
}

TEST(RepairIntegrationCommand, RegistersTheHostAndAnswersTheStatusAfterIt) {
  PresenceApp p;
  // Chromium has run here: its own folder exists.
  fs::create_directories(reg::browser_manifest_folder(reg::Browser::Chromium, p.home.env).parent_path());
  auto reply = call(p.app.app, "repair_integration");
  auto status = json::parse(json_of(reply));
  ASSERT_TRUE(status) << json_of(reply);
  EXPECT_TRUE(fs::exists(p.home.manifests() / "com.quorvale.vandu.chromium.json"));
  // is_symlink looks at the link itself, so this holds whether or not its target can be reached.
  EXPECT_TRUE(fs::is_symlink(reg::browser_key_path(reg::Browser::Chromium, p.home.env)));
  // The row is found by its name, so the order of the browsers doesn't matter. The pointer leads
  // into `status`, which has to stay alive and unchanged while it is used.
  const json::Value* chromium = nullptr;
  for (const json::Value& row : *status->find("browsers")->as_array()) {
    if (*row.find("browser") == json::Value("chromium")) chromium = &row;
  }
  ASSERT_NE(chromium, nullptr);
  EXPECT_EQ(*chromium->find("registered"), json::Value(true));
  EXPECT_EQ(*chromium->find("pointsToThisHost"), json::Value(true));
  EXPECT_EQ(status_text_at(*status, "appVersion"), R"("1.0.9")") << "with the extension's presence";
}

TEST(RepairIntegrationCommand, WithoutTheHostProgramNothingIsRegistered) {
  PresenceApp p;
  // Removed before the call, because the host must be checked before anything is written: the
  // expectations below allow no manifest and no browser folder.
  fs::remove(p.home.host());
  EXPECT_EQ(error_of(call(p.app.app, "repair_integration")), "Native host not found at " + p.home.host().native());
  EXPECT_FALSE(fs::exists(p.home.manifests()));
  EXPECT_FALSE(fs::exists(p.home.dir() / "config")) << "no browser's manifest folder was made";
  EXPECT_FALSE(fs::exists(p.home.dir() / "home" / ".mozilla"));
}

TEST(OpenExtensionStoreCommand, NoStoreListsTheExtension) {
  CoreApp app = CoreApp::make();
  // The answer is the same for known browsers and for a made-up name, so the name itself is not
  // checked. A missing or mistyped argument is still refused, as the second loop shows.
  for (const char* browser : {"chrome", "edge", "no-such-browser"}) {
    SCOPED_TRACE(browser);
    EXPECT_EQ(error_of(call(app.app, "open_extension_store", std::string(R"({"browser":")") + browser + "\"}")),
              "VANDU's extension is not listed in this browser's store yet.");
  }
  for (const char* args : {"{}", R"({"browser":7})"}) {
    SCOPED_TRACE(args);
    EXPECT_TRUE(error_of(call(app.app, "open_extension_store", args))
                    .starts_with("invalid args `browser` for command `open_extension_store`: "))
        << error_of(call(app.app, "open_extension_store", args));
  }
}

TEST(ExtensionFolderCommands, AnswerNullWithoutAnExtensionFolderAndItsSubfoldersWithOne) {
  CoreApp app = CoreApp::make();
  IntegrationHome home(app);
  // Without a shipped folder: the repository's build of the extension where it was built, else none.
  const fs::path development = fs::path(VANDU_SOURCE_DIR) / "extension" / "build";
  // What to expect depends on the machine, so the test looks for the build first. The error_code
  // form of exists() keeps a file system error from throwing.
  std::error_code ec;
  if (fs::exists(development, ec)) {
    // The command answers the resolved path, so the expected one is made canonical too; otherwise
    // a symlink in the source path would make them differ.
    auto built = json::to_text(json::Value(fs::canonical(development).native()));
    EXPECT_EQ(json_of(call(app.app, "extension_dir")), built);
    EXPECT_EQ(json_of(call(app.app, "extension_folder", R"({"firefox":true})")),
              json::to_text(json::Value((fs::canonical(development) / "firefox").native())));
  } else {
    EXPECT_EQ(json_of(call(app.app, "extension_folder", R"({"firefox":true})")), "null");
    EXPECT_EQ(json_of(call(app.app, "extension_dir")), "null");
  }

  // The folder is made while the app is running, and the next call must already answer it. So the
  // lookup is done anew for each call, and a shipped folder comes before the development build.
  const fs::path extension = home.dir() / "app" / "share" / "vandu" / "extension";
  fs::create_directories(extension / "firefox");
  fs::create_directories(extension / "chromium");
  auto text = [](const fs::path& p) { return json::to_text(json::Value(p.native())); };
  EXPECT_EQ(json_of(call(app.app, "extension_dir")), text(extension));
  EXPECT_EQ(json_of(call(app.app, "extension_folder", R"({"firefox":true})")), text(extension / "firefox"));
  EXPECT_EQ(json_of(call(app.app, "extension_folder", R"({"firefox":false})")), text(extension / "chromium"));
  // `firefox` has no default: a call without it is refused, not answered with the Chromium folder.
  EXPECT_TRUE(error_of(call(app.app, "extension_folder", "{}")).starts_with("invalid args `firefox`"));
}

TEST(UpdateYtDlpCommand, AnswersTheToolUpdateOrTheFailureText) {
  CoreApp c = CoreApp::make();
  // No yt-dlp, and a release host that does not answer: the client's text alone.
  EXPECT_EQ(error_of(call(c.app, "update_ytdlp")), "HTTP error: connection refused by 127.0.0.1:9");

  const fs::path custom = c.dir.path() / "yt-dlp";
  // The script fails when it is run, yet the command must answer "notManaged" and no error: a tool
  // at a path set by the user is reported and not replaced.
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(custom, "#!/bin/sh\nexit 9\n").has_value());
  fs::permissions(custom, fs::perms::owner_all);
  // The reply isn't checked here. If the setting were not taken over, the next call would not
  // report "custom" with this path.
  call(c.app, "update_settings", R"({"patch":{"video":{"ytdlpPath":")" + custom.string() + R"("}}})");
  EXPECT_EQ(json_of(call(c.app, "update_ytdlp")),
            R"({"status":"notManaged","source":"custom","path":")" + custom.string() + R"("})");
}

}  // namespace
}  // namespace nuvex::app::commands
