#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "nuvex-base/platform/folders.hpp"

namespace nuvex::platform {
namespace {

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("vandu-folders-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "home" / ".config");
    env.set("HOME", (root / "home").string());
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void user_dirs(const std::string& text) { std::ofstream(root / "home" / ".config" / "user-dirs.dirs") << text; }

  std::filesystem::path root;
  FakeEnvironment env;
};

TEST_F(Folders, XdgHomesNeedAbsoluteValues) {
  EXPECT_EQ(data_home(env), root / "home" / ".local/share");
  env.set("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(data_home(env), root / "home" / ".local/share");
  env.set("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(data_home(env), "/srv/data");
  env.set("XDG_STATE_HOME", "/srv/state");
  EXPECT_EQ(state_home(env), "/srv/state");
}

TEST_F(Folders, DownloadDirFollowsUserDirsThenHome) {
  EXPECT_EQ(default_download_dir(env), root / "home" / "Downloads");
  user_dirs("# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n");
  EXPECT_EQ(default_download_dir(env), root / "home" / "Telechargements");
  user_dirs("XDG_DOWNLOAD_DIR=\"/mnt/big/dl\"\n");
  EXPECT_EQ(default_download_dir(env), "/mnt/big/dl");
  user_dirs("XDG_DOWNLOAD_DIR=\"relative\"\n");
  EXPECT_EQ(default_download_dir(env), root / "home" / "Downloads");
}

TEST_F(Folders, DownloadDirSkipsNamesThatAreNotUtf8) {
  user_dirs("XDG_DOWNLOAD_DIR=\"/mnt/\xff\xfe\"\n");
  EXPECT_EQ(default_download_dir(env), root / "home" / "Downloads");
  env.set("HOME", "/home/\xff");
  user_dirs("");
  // the password database's home is not consulted while HOME is set; "." is the last resort
  EXPECT_EQ(default_download_dir(env), ".");
}

}  // namespace
}  // namespace nuvex::platform
