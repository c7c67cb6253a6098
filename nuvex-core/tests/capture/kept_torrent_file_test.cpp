#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/capture/kept_torrent_file.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::capture {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;

const std::vector<std::uint8_t> kBytes = {'d', '4', ':', 'i', 'n', 'f', 'o', 'd', 'e', 'e'};

TempDir temp() {
  auto dir = TempDir::create("kept-torrents");
  if (!dir) throw std::runtime_error(dir.error());
  return std::move(*dir);
}

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(KeptTorrentFile, IsWrittenPrivatelyUnderTheRuntimeFolder) {
  TempDir dir = temp();
  platform::FakeEnvironment env({{"XDG_RUNTIME_DIR", dir.path().string()}, {"TMPDIR", "/nonexistent"}});
  auto kept = keep_torrent_file("x", kBytes, env);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(kept->parent_path(), dir.path() / "vandu-torrents");
  EXPECT_TRUE(std::regex_match(kept->filename().string(), std::regex("[0-9a-f]{8}-x\\.torrent"))) << *kept;
  EXPECT_EQ(mode_of(kept->parent_path()), 0700U);
  EXPECT_EQ(mode_of(*kept), 0600U);
  EXPECT_EQ(contents(*kept), std::string(kBytes.begin(), kBytes.end()));

  auto upper = keep_torrent_file("a.TORRENT", kBytes, env);
  ASSERT_TRUE(upper) << upper.error();
  EXPECT_TRUE(std::regex_match(upper->filename().string(), std::regex("[0-9a-f]{8}-a\\.TORRENT"))) << *upper;
  EXPECT_NE(upper->filename(), kept->filename());
}

TEST(KeptTorrentFile, WithoutARuntimeFolderTakesTheUsersOwnFolderInTmpdir) {
  TempDir dir = temp();
  platform::FakeEnvironment env({{"TMPDIR", (dir.path() / "made" / "here").string()}});
  auto kept = keep_torrent_file("../../evil", kBytes, env);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(kept->parent_path(), dir.path() / "made" / "here" / ("vandu-torrents-" + std::to_string(::geteuid())));
  EXPECT_TRUE(std::regex_match(kept->filename().string(), std::regex("[0-9a-f]{8}-evil\\.torrent"))) << *kept;
}

// A folder another user could have made first: each is refused and nothing is written into it.
TEST(KeptTorrentFile, RefusesAPlantedFolder) {
  struct Plant {
    const char* what;
    void (*make)(const fs::path& folder, const fs::path& elsewhere);
    const char* message;
  };
  const Plant plants[] = {
      {"a link to another folder", [](const fs::path& f, const fs::path& e) { fs::create_directory_symlink(e, f); },
       "a link?"},
      {"a folder open to others",
       [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0777);
       },
       "open to other users"},
  };
  for (const Plant& plant : plants) {
    TempDir dir = temp();
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directory(elsewhere);
    plant.make(dir.path() / "vandu-torrents", elsewhere);
    platform::FakeEnvironment env({{"XDG_RUNTIME_DIR", dir.path().string()}});
    auto kept = keep_torrent_file("x", kBytes, env);
    ASSERT_FALSE(kept) << plant.what;
    EXPECT_NE(kept.error().find(plant.message), std::string::npos) << kept.error();
    EXPECT_TRUE(fs::is_empty(elsewhere)) << plant.what;
    EXPECT_TRUE(fs::is_empty(dir.path() / "vandu-torrents")) << plant.what;
  }
}

TEST(KeptTorrentFile, RefusesAFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  TempDir dir = temp();
  const fs::path folder = dir.path() / "vandu-torrents";
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  platform::FakeEnvironment env({{"XDG_RUNTIME_DIR", dir.path().string()}});
  auto kept = keep_torrent_file("x", kBytes, env);
  ASSERT_FALSE(kept);
  EXPECT_NE(kept.error().find("owned by another user"), std::string::npos) << kept.error();
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace nuvex::core::capture
