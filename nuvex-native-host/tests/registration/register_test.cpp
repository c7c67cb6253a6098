/*
 * Registers and unregisters browsers in a temporary home and reads the result back from the file
 * system. A registration is a manifest per browser family plus a link per browser key that points
 * to it, and browser_status follows that link to fill a row. The fixture shares one environment
 * and one registry between the calls that write and those that read. The last test swaps in a
 * memory registry to count key writes and to make one fail.
 */
#include "nuvex-native-host/registration/register.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nuvex-native-host/registration/browser_folders.hpp"
#include "nuvex-native-host/registration/linux_host_registry.hpp"
#include "nuvex-native-host/registration/manifest.hpp"
#include "nuvex-native-host/registration/memory_host_registry.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::registration {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;

const std::string kChromeA = "aaaabbbbccccddddeeeeffffgggghhhh";
// Given as an origin without the final slash, while kChromeA is a bare id, so both forms pass
// through registration.
const std::string kChromeB = "chrome-extension://ppppoooonnnnmmmmllllkkkkjjjjiiii";
const std::string kFirefoxId = "browser@vandu.quorvale.io";
// No test creates this file; registering and comparing have to work from the path alone.
const fs::path kHost = "/opt/vandu/bin/vandu-native-host";

// A file replaced by another normally gets a new inode, and one written in place gets a new
// modification time, so equality of both shows that a file was left alone. Nanoseconds count
// because two runs can fall within the same second.
struct FileIdentity {
  ino_t inode;
  timespec modified;
  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
  }
};

FileIdentity identity(const fs::path& p) {
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the manifest, hiding a link
  // that was made anew.
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return {st.st_ino, st.st_mtim};
}

// A user whose home, configuration and data folders lie in a temporary folder.
class Registration : public ::testing::Test {
 protected:
  Registration() {
    env.set("HOME", (dir / "home").native());
    env.set("XDG_CONFIG_HOME", (dir / "config").native());
  }

  // The empty last field leaves the manifest folder to the site's default.
  RegisterOptions options(std::vector<Browser> browsers, fs::path host = kHost) const {
    return RegisterOptions{std::move(browsers), std::move(host), {kChromeA, kChromeB}, {kFirefoxId}, std::nullopt};
  }
  // Where the browser's link lies. Browsers can share a key, as Zen and Firefox do.
  fs::path key(Browser b) const { return browser_key_path(b, env); }
  fs::path manifests() const { return site.default_manifest_folder; }
  fs::path chromium_file() const { return manifests() / "com.quorvale.vandu.chromium.json"; }
  fs::path firefox_file() const { return manifests() / "com.quorvale.vandu.firefox.json"; }
  // exists follows links and is false for a dangling one, so the link check is needed to notice a
  // link whose manifest has been removed.
  bool present(const fs::path& p) const { return fs::is_symlink(p) || fs::exists(p); }
  // Reads the state anew on each call, so tests can check what is on disk apart from the rows that
  // registering returned.
  BrowserStatus status(Browser b, const fs::path& host = kHost) const {
    return browser_status(b, host, env, registry);
  }

  // The order of these members matters: site is built from the three before it, and dir, destroyed
  // last, outlives them all. The constructor body sets the variables in env only after site
  // exists, so site has to see later changes to env.
  TempDir dir = *TempDir::create("registration");
  platform::FakeEnvironment env;
  LinuxHostRegistry registry;
  RegistrationSite site{env, registry, dir / "data" / "native-messaging"};
};

TEST_F(Registration, ChromiumGetsTheGoldenManifestAndALinkAndASecondRunChangesNothing) {
  auto rows = register_browsers(options({Browser::Chromium}), site);
  ASSERT_TRUE(rows) << rows.error().message();

  // The expected text is read from the source tree, so that tree has to be present where the test
  // runs.
  auto golden = read_text_file(fs::path(VANDU_SOURCE_DIR) / "nuvex-native-host/tests/registration/golden" /
                               "com.quorvale.vandu.chromium.json");
  ASSERT_TRUE(golden);
  EXPECT_EQ(*read_text_file(chromium_file()), *golden);
  auto link = dir / "config" / "chromium" / "NativeMessagingHosts" / "com.quorvale.vandu.json";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), chromium_file());
  // Only the manifest of a selected browser's family is written.
  EXPECT_FALSE(present(firefox_file()));

  // Taken between the two runs: the second must find the manifest and the link already right and
  // write neither.
  auto manifest_before = identity(chromium_file());
  auto link_before = identity(link);
  auto again = register_browsers(options({Browser::Chromium}), site);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(identity(chromium_file()), manifest_before);
  EXPECT_EQ(identity(link), link_before);
  EXPECT_EQ(*again, *rows);
}

TEST_F(Registration, TheRowOfARegisteredBrowserNamesItsLinkAndItsFolder) {
  auto rows = register_browsers(options({Browser::Chromium, Browser::Firefox}), site);
  ASSERT_TRUE(rows) << rows.error().message();
  ASSERT_EQ(rows->size(), 2u);
  const auto& chromium = (*rows)[0];
  EXPECT_EQ(chromium.browser, Browser::Chromium);
  EXPECT_EQ(chromium.name, "Chromium");
  EXPECT_TRUE(chromium.supported);
  EXPECT_TRUE(chromium.registered);
  EXPECT_TRUE(chromium.points_to_this_host);
  EXPECT_EQ(chromium.manifest_path, chromium_file().native());
  EXPECT_EQ(chromium.location, (dir / "config" / "chromium" / "NativeMessagingHosts").native());
  // The bare id gains scheme and slash, the origin only the slash, and the order given is kept.
  EXPECT_EQ(chromium.allowed, (std::vector<std::string>{"chrome-extension://" + kChromeA + "/", kChromeB + "/"}));
  EXPECT_EQ(chromium.note, std::nullopt);

  const auto& firefox = (*rows)[1];
  EXPECT_TRUE(firefox.registered);
  EXPECT_EQ(firefox.manifest_path, firefox_file().native());
  EXPECT_EQ(firefox.location, (dir / "home" / ".mozilla" / "native-messaging-hosts").native());
  EXPECT_EQ(firefox.allowed, std::vector<std::string>{kFirefoxId});

  // The registration is unchanged here; only the host it is judged against differs.
  EXPECT_FALSE(status(Browser::Chromium, "/opt/other/vandu-native-host").points_to_this_host);
  EXPECT_FALSE(status(Browser::Chromium, "/OPT/VANDU/BIN/vandu-native-host").points_to_this_host)
      << "names differing in case are different files here";
  EXPECT_FALSE(status(Browser::Chrome).registered) << "chrome has its own link";
}

// The manifest names the host through "current", while the status is asked with the path through
// "opt". The strings differ, so the match depends on both resolving to the same file, which is why
// that file is really created.
TEST_F(Registration, AHostReachedThroughALinkIsThisHost) {
  fs::create_directories(dir / "opt");
  ASSERT_TRUE(write_text_file(dir / "opt" / "vandu-native-host", "#!/bin/sh\n"));
  fs::create_directory_symlink(dir / "opt", dir / "current");
  ASSERT_TRUE(register_browsers(options({Browser::Edge}, dir / "current" / "vandu-native-host"), site));
  EXPECT_TRUE(status(Browser::Edge, dir / "opt" / "vandu-native-host").points_to_this_host);
}

// Manifests placed by hand behind a browser's link, each showing one reading rule.
TEST_F(Registration, RowsReadTheManifestBehindTheLinkByItsRules) {
  struct Row {
    const char* name;
    std::string manifest;  // empty: the link dangles
    bool registered;
    bool points_to_this_host;
    // A present "allowed_origins" decides alone, even when it is no array and so yields nothing;
    // "allowed_extensions" is read only without it, and there e, 3, f gives e and f. A manifest
    // that does not count as registered lists nothing, though it may hold origins.
    std::vector<std::string> allowed;
  } rows[] = {
      {"relative_path_counts_from_the_manifests_folder",
       R"({"name":"com.quorvale.vandu","type":"stdio","path":"bin/host","allowed_origins":["o"]})", true, true, {"o"}},
      {"no_path_is_not_registered", R"({"name":"com.quorvale.vandu","type":"stdio","allowed_origins":["o"]})", false,
       false, {}},
      {"origins_not_an_array_give_nothing",
       R"({"name":"com.quorvale.vandu","type":"stdio","path":"bin/host","allowed_origins":"o","allowed_extensions":["e"]})",
       true, true, {}},
      {"extensions_when_no_origins",
       R"({"name":"com.quorvale.vandu","type":"stdio","path":"bin/host","allowed_extensions":["e",3,"f"]})", true,
       true, {"e", "f"}},
      {"other_name", R"({"name":"com.other","type":"stdio","path":"bin/host"})", false, false, {}},
      {"other_type", R"({"name":"com.quorvale.vandu","type":"pipe","path":"bin/host"})", false, false, {}},
      {"not_an_object", R"(["com.quorvale.vandu"])", false, false, {}},
      {"not_json", "{", false, false, {}},
      {"dangling_link", "", false, false, {}},
  };
  auto folder = dir / "hand";
  fs::create_directories(folder);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = folder / (std::string(row.name) + ".json");
    // The row without text writes no file, so the link made below points to nothing.
    if (!row.manifest.empty()) {
      ASSERT_TRUE(write_text_file(file, row.manifest));
    }
    // Every row uses the same key, so each write has to replace the link left by the row before.
    ASSERT_TRUE(registry.write(key(Browser::Vivaldi), file));

    // The relative path "bin/host" must resolve against the manifest's own folder to equal this
    // one. The host file itself does not exist.
    auto s = status(Browser::Vivaldi, folder / "bin" / "host");
    // The link's target is reported even if it is missing or cannot be read as a manifest.
    EXPECT_EQ(s.manifest_path, file.native());
    EXPECT_EQ(s.registered, row.registered);
    EXPECT_EQ(s.points_to_this_host, row.points_to_this_host);
    EXPECT_EQ(s.allowed, row.allowed);
  }
}

// With no link to follow, the file at the key is itself taken as the manifest. Registering must
// then turn that file into a link, not write through it or fail because it exists.
TEST_F(Registration, ARegularFileInPlaceOfTheLinkNamesItselfAndIsReplaced) {
  fs::create_directories(key(Browser::Opera).parent_path());
  ASSERT_TRUE(write_text_file(key(Browser::Opera),
                              R"({"name":"com.quorvale.vandu","type":"stdio","path":"/old/host","allowed_origins":[]})"));
  auto before = status(Browser::Opera, "/old/host");
  EXPECT_EQ(before.manifest_path, key(Browser::Opera).native());
  EXPECT_TRUE(before.points_to_this_host);

  ASSERT_TRUE(register_browsers(options({Browser::Opera}), site));
  EXPECT_TRUE(fs::is_symlink(key(Browser::Opera)));
  EXPECT_TRUE(status(Browser::Opera).points_to_this_host);
}

// The folder is still reported, since it follows from the environment and needs no registration.
TEST_F(Registration, NoKeyLeavesTheRowEmpty) {
  auto s = status(Browser::Helium);
  EXPECT_EQ(s.manifest_path, std::nullopt);
  EXPECT_FALSE(s.registered);
  EXPECT_TRUE(s.allowed.empty());
  EXPECT_EQ(s.location, (dir / "config" / "net.imput.helium" / "NativeMessagingHosts").native());
}

TEST_F(Registration, InstalledFollowsTheProfilesNotTheRegistration) {
  // Registering all browsers first creates folders such as config/chromium, which must not make a
  // browser look installed.
  ASSERT_TRUE(register_browsers(options({}), site));
  for (auto b : kDefaultOrder) EXPECT_FALSE(status(b).installed) << browser_key(b);

  // Brave is recognised here by the folder of one of its variants. The same "{}" goes into the ini
  // files too, so it is the presence of the marker that counts.
  for (auto marker : {"config/chromium/Local State", "config/BraveSoftware/Brave-Origin-Nightly/Local State",
                      "home/.mozilla/firefox/profiles.ini", "home/.waterfox/profiles.ini"}) {
    fs::create_directories((dir / marker).parent_path());
    ASSERT_TRUE(write_text_file(dir / marker, "{}"));
  }
  for (auto b : kDefaultOrder) {
    bool expected = b == Browser::Chromium || b == Browser::Brave || b == Browser::Firefox || b == Browser::Waterfox;
    EXPECT_EQ(status(b).installed, expected) << browser_key(b);
  }
}

TEST_F(Registration, AnEmptyListMeansAllElevenInTheDefaultOrder) {
  auto rows = register_browsers(options({}), site);
  ASSERT_TRUE(rows) << rows.error().message();
  ASSERT_EQ(rows->size(), kBrowserCount);
  for (std::size_t i = 0; i < kBrowserCount; ++i) {
    EXPECT_EQ((*rows)[i].browser, kDefaultOrder[i]);
    EXPECT_TRUE((*rows)[i].registered) << browser_key(kDefaultOrder[i]);
    EXPECT_TRUE((*rows)[i].points_to_this_host) << browser_key(kDefaultOrder[i]);
  }
  // This row stands for the browser that reads its registration from the folder of Firefox and has
  // no link of its own.
  EXPECT_EQ((*rows)[9].note, "uses Firefox's native-messaging folder");
}

// Edge's configuration folder is a regular file, so the folder below it cannot be made, which
// Linux reports as error 20. Browsers are handled in the given order: Chromium before the failure
// stays registered with no rollback, and Brave after it is never reached.
TEST_F(Registration, AFolderBelowARegularFileFailsAndKeepsTheBrowsersBefore) {
  fs::create_directories(dir / "config");
  ASSERT_TRUE(write_text_file(dir / "config" / "microsoft-edge", "not a folder"));
  auto rows = register_browsers(options({Browser::Chromium, Browser::Edge, Browser::Brave}), site);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().message(),
            (dir / "config" / "microsoft-edge" / "NativeMessagingHosts").native() + ": Not a directory (os error 20)");
  EXPECT_TRUE(status(Browser::Chromium).registered);
  EXPECT_FALSE(present(key(Browser::Brave))) << "nothing after the failure";
}

// Here the obstacle is the manifest folder itself, so the message names that folder and not one
// belonging to a browser.
TEST_F(Registration, AManifestFolderBelowARegularFileNamesThatFolder) {
  fs::create_directories(dir / "data");
  ASSERT_TRUE(write_text_file(dir / "data" / "native-messaging", "x"));
  auto rows = register_browsers(options({Browser::Chromium}), site);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().message(), manifests().native() + ": Not a directory (os error 20)");
}

TEST_F(Registration, AGivenManifestFolderIsUsed) {
  auto o = options({Browser::Waterfox});
  // A folder in the options wins over the site's default, which then stays without a manifest.
  o.manifest_folder = dir / "elsewhere";
  ASSERT_TRUE(register_browsers(o, site));
  EXPECT_EQ(fs::read_symlink(key(Browser::Waterfox)), dir / "elsewhere" / "com.quorvale.vandu.firefox.json");
  EXPECT_FALSE(present(firefox_file()));
}

// A link goes only when every browser reading it is selected, and a manifest only when its whole
// family is. Zen alone removes nothing because Firefox reads the same link; Zen with Firefox
// removes that link but keeps the manifest for Waterfox.
TEST_F(Registration, UnregisteringRemovesOnlyWhatNoUnselectedBrowserReads) {
  struct Row {
    const char* name;
    std::vector<Browser> browsers;
    // Browsers sharing a link are each listed, since presence is asked for every browser's key.
    std::vector<Browser> gone;  // links removed
    bool chromium_manifest_kept;
    bool firefox_manifest_kept;
  } rows[] = {
      {"brave_alone", {Browser::Brave}, {Browser::Brave}, true, true},
      {"edge_alone", {Browser::Edge}, {Browser::Edge}, true, true},
      {"zen_alone_keeps_the_link_firefox_reads", {Browser::Zen}, {}, true, true},
      {"zen_and_firefox", {Browser::Zen, Browser::Firefox}, {Browser::Zen, Browser::Firefox}, true, true},
      {"the_firefox_family", {Browser::Firefox, Browser::Zen, Browser::Waterfox},
       {Browser::Firefox, Browser::Zen, Browser::Waterfox}, true, false},
      {"all", {}, {kDefaultOrder.begin(), kDefaultOrder.end()}, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Restores all links and manifests, so no row depends on what the one before removed.
    ASSERT_TRUE(register_browsers(options({}), site));
    auto result = unregister_browsers(row.browsers, std::nullopt, site);
    ASSERT_TRUE(result) << result.error().message();
    for (auto b : kDefaultOrder) {
      bool gone = std::ranges::find(row.gone, b) != row.gone.end();
      EXPECT_EQ(present(key(b)), !gone) << browser_key(b);
    }
    EXPECT_EQ(present(chromium_file()), row.chromium_manifest_kept);
    EXPECT_EQ(present(firefox_file()), row.firefox_manifest_kept);
    // This holds for links that were kept as well, because unregistering has no host to compare
    // with.
    for (const auto& s : *result) EXPECT_FALSE(s.points_to_this_host) << "judged against no host";
  }
  // The last row removed everything, so this run starts with nothing left to remove.
  auto again = unregister_browsers({}, std::nullopt, site);
  ASSERT_TRUE(again) << "missing links and manifests are no error";
  EXPECT_EQ(again->size(), kBrowserCount);
}

// Eleven browsers make ten writes, and the count must stay at ten when the keys already hold the
// right path. In the failing registry three keys are set, then the write for Vivaldi is refused
// and ends the run.
TEST(RegistrationWithAMemoryRegistry, ASecondRunSetsNoKeyAndAFailedKeyStopsTheRun) {
  auto dir = *TempDir::create("registration-memory");
  platform::FakeEnvironment env;
  env.set("HOME", (dir / "home").native());
  MemoryHostRegistry registry;
  RegistrationSite site{env, registry, dir / "manifests"};
  RegisterOptions options{{}, kHost, {kChromeA}, {kFirefoxId}, std::nullopt};

  ASSERT_TRUE(register_browsers(options, site));
  EXPECT_EQ(registry.writes(), 10u) << "zen and firefox share one key";
  ASSERT_TRUE(register_browsers(options, site));
  EXPECT_EQ(registry.writes(), 10u);

  MemoryHostRegistry failing;
  RegistrationSite failing_site{env, failing, dir / "manifests"};
  failing.fail_writes_of(browser_key_path(Browser::Vivaldi, env), std::make_error_code(std::errc::permission_denied));
  auto rows = register_browsers(options, failing_site);
  ASSERT_FALSE(rows);
  // The message starts with the key's path, followed by the system's text and number for the
  // refused write.
  EXPECT_EQ(rows.error().message(),
            browser_key_path(Browser::Vivaldi, env).native() + ": Permission denied (os error 13)");
  EXPECT_EQ(failing.keys().size(), 3u) << "chrome, edge and brave before vivaldi";
}

}  // namespace
}  // namespace nuvex::native_host::registration
