/*
 * Checks how data, state, home and download folders are chosen from environment variables, the
 * account's home folder and a user-dirs.dirs file. The lookups read a FakeEnvironment, so the real
 * HOME of whoever runs the tests plays no part, while user-dirs.dirs is a real file in a temporary
 * config folder. A table of cases drives the download folder through its fallbacks down to ".".
 * One last test compares ProcessEnvironment with the system's password database.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "nuvex-base/platform/folders.hpp"

namespace nuvex::platform {
namespace {

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; the removal on the next
    // line clears what an earlier run with the same id may have left.
    root = std::filesystem::temp_directory_path() / ("vandu-folders-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "config");
    env.set("XDG_CONFIG_HOME", (root / "config").string());
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // lookup reads it.
  void user_dirs(const std::string& text) { std::ofstream(root / "config" / "user-dirs.dirs") << text; }

  std::filesystem::path root;
  FakeEnvironment env;
};

TEST_F(Folders, XdgHomesNeedAbsoluteValues) {
  env.set("HOME", "/home/ann");
  EXPECT_EQ(data_home(env), "/home/ann/.local/share");
  // A relative value counts as unset, so the answer stays the default under HOME.
  env.set("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(data_home(env), "/home/ann/.local/share");
  env.set("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(data_home(env), "/srv/data");
  env.set("XDG_STATE_HOME", "/srv/state");
  EXPECT_EQ(state_home(env), "/srv/state");
}

TEST_F(Folders, HomeFallsBackToTheAccountEntry) {
  env.set_account_home("/srv/ann");
  EXPECT_EQ(state_home(env), "/srv/ann/.local/state");
  // An empty HOME is treated like an unset one and falls through to the account entry.
  env.set("HOME", "");
  EXPECT_EQ(home_dir(env), "/srv/ann");
  env.set("HOME", "/home/ann");
  EXPECT_EQ(home_dir(env), "/home/ann");
}

struct DownloadDirCase {
  const char* name;
  std::optional<std::string> home;          // $HOME; none: unset
  std::optional<std::string> account_home;  // the password database's home folder
  const char* user_dirs;                    // user-dirs.dirs text; null: no file
  const char* expected;
};
void PrintTo(const DownloadDirCase& c, std::ostream* os) { *os << c.name; }

// Each case gets its own fixture, so a user-dirs.dirs written for one case is gone before the
// next.
class DownloadDir : public Folders, public ::testing::WithParamInterface<DownloadDirCase> {};

TEST_P(DownloadDir, TakesTheFirstUsableCandidate) {
  const auto& c = GetParam();
  if (c.home) env.set("HOME", *c.home);
  env.set_account_home(c.account_home);
  if (c.user_dirs != nullptr) user_dirs(c.user_dirs);
  EXPECT_EQ(default_download_dir(env).native(), c.expected);
}

// Downloads is appended to a usable HOME, but the account's folder is taken as it is. With HOME
// "/home/\xff" and "$HOME/dl" in user-dirs.dirs, both the entry and HOME's own Downloads are not
// UTF-8, which leaves /srv/ann; when that is not UTF-8 either, the answer is ".".
const DownloadDirCase kDownloadDirCases[] = {
    {"HomeDownloads", "/home/ann", "/srv/ann", nullptr, "/home/ann/Downloads"},
    {"UserDirsUnderHome", "/home/ann", "/srv/ann", "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n",
     "/home/ann/Telechargements"},
    {"UserDirsAbsolute", "/home/ann", std::nullopt, "XDG_DOWNLOAD_DIR=\"/mnt/big/dl\"\n", "/mnt/big/dl"},
    {"UserDirsLastEntryWins", "/home/ann", std::nullopt,
     "XDG_DOWNLOAD_DIR=\"/mnt/a\"\n  XDG_DOWNLOAD_DIR=\"/mnt/b\"\n", "/mnt/b"},
    {"UserDirsRelativeIgnored", "/home/ann", std::nullopt, "XDG_DOWNLOAD_DIR=\"relative\"\n", "/home/ann/Downloads"},
    {"UserDirsNotUtf8", "/home/ann", std::nullopt, "XDG_DOWNLOAD_DIR=\"/mnt/\xff\xfe\"\n", "/home/ann/Downloads"},
    {"HomeNotUtf8TakesTheProfile", "/home/\xff", "/srv/ann", nullptr, "/srv/ann"},
    {"HomeNotUtf8UnderUserDirsTakesTheProfile", "/home/\xff", "/srv/ann", "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n",
     "/srv/ann"},
    {"HomeUnsetTakesTheProfile", std::nullopt, "/srv/ann", nullptr, "/srv/ann"},
    {"HomeEmptyTakesTheProfile", "", "/srv/ann", nullptr, "/srv/ann"},
    {"ProfileNotUtf8", "/home/\xff", "/srv/\xe9t\xe9", nullptr, "."},
    {"NoHomeAtAll", std::nullopt, std::nullopt, nullptr, "."},
};

INSTANTIATE_TEST_SUITE_P(Candidates, DownloadDir, ::testing::ValuesIn(kDownloadDirCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessEnvironment, AccountHomeIsThePasswordEntrysFolder) {
  // The expectation comes from the same database at run time, as an account may have no entry or
  // an empty folder there, for example in a container.
  const passwd* pw = ::getpwuid(::getuid());
  auto home = ProcessEnvironment{}.account_home();
  if (pw == nullptr || pw->pw_dir == nullptr || *pw->pw_dir == '\0') {
    EXPECT_EQ(home, std::nullopt);
  } else {
    EXPECT_EQ(home, std::string(pw->pw_dir));
  }
}

}  // namespace
}  // namespace nuvex::platform
