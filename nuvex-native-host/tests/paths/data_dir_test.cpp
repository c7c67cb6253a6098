/*
 * Checks where the native host looks for its data folder. The first table sets up an environment
 * and a marker file beside the host, and compares the answer both with a fixed path and with the
 * shared rule in the base library. The second passes a system name and plain values, so the
 * branches for macOS and Windows can be tested on any machine. The rest covers a host path without
 * a folder and the names inside the data folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-native-host/paths/data_dir.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::native_host::paths {
namespace {

namespace fs = std::filesystem;

// A folder named "portable.txt" is tried as well as a file, because either one turns on portable
// mode.
enum class Marker { none, file, folder };

// The optional fields keep "unset" apart from "set but empty"; the rows rely on this, since an
// empty HOME falls through to the account's home.
struct ResolveCase {
  const char* name;
  std::optional<std::string> data_dir_variable;
  Marker marker;  // "portable.txt" beside the host
  std::optional<std::string> xdg;
  std::optional<std::string> home;
  std::optional<std::string> account_home;
  const char* expected;  // "<host>" stands for the host's folder
};
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class ResolveDataDir : public ::testing::TestWithParam<ResolveCase> {
 protected:
  nuvex::testing::fixtures::TempDir dir = *nuvex::testing::fixtures::TempDir::create("host-data");
  // Built from `dir`, so it must stay declared after it.
  fs::path folder = dir.path();
};

TEST_P(ResolveDataDir, MatchesTheDesktopProgramsRule) {
  const auto& c = GetParam();
  platform::FakeEnvironment env;
  if (c.data_dir_variable) env.set("NUVEX_DATA_DIR", *c.data_dir_variable);
  if (c.xdg) env.set("XDG_DATA_HOME", *c.xdg);
  if (c.home) env.set("HOME", *c.home);
  env.set_account_home(c.account_home);
  if (c.marker == Marker::file) std::ofstream(folder / "portable.txt") << "";
  if (c.marker == Marker::folder) fs::create_directory(folder / "portable.txt");
  std::string expected = c.expected;
  // "<host>" is six characters long, so "<host>/data" becomes the temporary folder followed by
  // "/data". The real path is known only at run time and cannot be in the table.
  if (expected.starts_with("<host>")) expected = folder.native() + expected.substr(6);

  auto host = resolve_data_dir(env, folder / "vandu-native-host");
  EXPECT_EQ(host.native(), expected);
  // The host and the desktop program must agree on the folder, or they would not find each other's
  // files; a change to one rule alone fails here.
  EXPECT_EQ(host, platform::app_data_dir(env, folder)) << "the desktop program finds the same folder";
}

// Each row also sets sources of lower rank, so it shows the order: the variable wins over the
// marker, the marker over XDG_DATA_HOME, and that over the home folder. A relative XDG_DATA_HOME
// such as "share" is passed over, but a relative NUVEX_DATA_DIR is kept as given.
INSTANTIATE_TEST_SUITE_P(
    Rows, ResolveDataDir,
    ::testing::Values(
        ResolveCase{"EmptyVariableIsIgnored", "", Marker::none, "/srv/xdg", "/home/ann", {}, "/srv/xdg/Vandu"},
        ResolveCase{"RelativeVariableIsKept", "rel/data", Marker::file, "/srv/xdg", "/home/ann", {}, "rel/data"},
        ResolveCase{"PortableFile", std::nullopt, Marker::file, "/srv/xdg", "/home/ann", {}, "<host>/data"},
        ResolveCase{"PortableFolder", std::nullopt, Marker::folder, "/srv/xdg", "/home/ann", {}, "<host>/data"},
        ResolveCase{"RelativeXdgFallsBackToHome", std::nullopt, Marker::none, "share", "/home/ann", {},
                    "/home/ann/.local/share/Vandu"},
        ResolveCase{"EmptyHomeUsesTheAccountsHome", std::nullopt, Marker::none, std::nullopt, "", "/home/acct",
                    "/home/acct/.local/share/Vandu"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bare file name has no folder in which to look for the marker, so the portable rule gives
// nothing and XDG_DATA_HOME decides.
TEST(ResolveDataDir, HostWithoutAFolderPartSkipsTheMarker) {
  platform::FakeEnvironment env;
  env.set("XDG_DATA_HOME", "/srv/xdg");
  EXPECT_EQ(resolve_data_dir(env, fs::path("vandu-native-host")), "/srv/xdg/Vandu");
  EXPECT_EQ(portable_data_dir("vandu-native-host"), std::nullopt);
}

// No value in `expected` means that no folder can be named from the given values.
struct DefaultCase {
  const char* name;
  const char* system;
  std::optional<std::string> data_dir, app_data, home, xdg;
  std::optional<std::string> expected;
};
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class DefaultDataDir : public ::testing::TestWithParam<DefaultCase> {};

// A system's branch does not borrow from another: "windows" with an empty app_data gives nothing
// although a home is set. The name must match exactly, so "MacOS" takes the general branch and
// gives "/h/.local/share/Vandu".
TEST_P(DefaultDataDir, FollowsTheSystemsBranch) {
  const auto& c = GetParam();
  auto dir = default_data_dir(c.system, c.data_dir, c.app_data, c.home, c.xdg);
  if (!c.expected) {
    EXPECT_EQ(dir, std::nullopt);
    return;
  }
  ASSERT_TRUE(dir.has_value());
  EXPECT_EQ(dir->native(), *c.expected);
}

// The home value is $HOME, else $USERPROFILE: the rows name which one the caller passed.
INSTANTIATE_TEST_SUITE_P(
    Rows, DefaultDataDir,
    ::testing::Values(
        DefaultCase{"DataDirWins", "linux", "/d", "/a", "/h", "/x", "/d"},
        DefaultCase{"EmptyDataDirIsUnset", "linux", "", {}, "/h", {}, "/h/.local/share/Vandu"},
        DefaultCase{"MacosHome", "macos", {}, {}, "/Users/ann", "/x", "/Users/ann/Library/Application Support/Vandu"},
        DefaultCase{"MacosWithoutHomeIgnoresXdg", "macos", {}, "/a", {}, "/x", std::nullopt},
        DefaultCase{"WindowsAppData", "windows", {}, "/roaming", "/h", "/x", "/roaming/Vandu"},
        DefaultCase{"WindowsWithoutAppDataIgnoresHome", "windows", {}, "", "/h", "/x", std::nullopt},
        DefaultCase{"OtherAbsoluteXdg", "linux", {}, {}, "/h", "/x", "/x/Vandu"},
        DefaultCase{"OtherRelativeXdgUsesUserProfileAsHome", "linux", {}, {}, "/profile", "x",
                    "/profile/.local/share/Vandu"},
        DefaultCase{"OtherWithoutHome", "freebsd", {}, "/a", {}, "", std::nullopt},
        DefaultCase{"SystemNameIsComparedExactly", "MacOS", {}, {}, "/h", {}, "/h/.local/share/Vandu"}),
    [](const auto& info) { return std::string(info.param.name); });

// These functions join names and nothing more, so "/d" need not exist.
TEST(DataDirFiles, AreJoinedToTheDataFolder) {
  EXPECT_EQ(ipc_json_path("/d"), "/d/ipc.json");
  EXPECT_EQ(logs_dir("/d"), "/d/logs");
  EXPECT_EQ(native_messaging_dir("/d"), "/d/native-messaging");
}

}  // namespace
}  // namespace nuvex::native_host::paths
