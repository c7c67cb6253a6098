/*
 * Checks that a PassLog deletes the x264 log files of its prefix when it is destroyed and leaves
 * the other files in the folder. Both the removed and the surviving names are pinned.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "nuvex-video/media/shrink/pass_log.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::media::shrink {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(PassLog, RemovesTheX264LogsOfItsPrefixOnlyWhenItGoes) {
  auto dir = nuvex::testing::fixtures::TempDir::create("pass-log").value();
  // The near misses matter: 7-30 begins with the same characters as 7-3 but belongs to another
  // prefix, and the bare prefix and the one followed by x are no logs.
  for (const char* name : {"nuvex-pass-7-3-0.log", "nuvex-pass-7-3-0.log.temp", "nuvex-pass-7-3-0.log.mbtree",
                           "nuvex-pass-7-3.log", "nuvex-pass-7-30-0.log", "nuvex-pass-7-3", "nuvex-pass-7-3x",
                           "other.log"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  {
    const PassLog log(dir.path() / "nuvex-pass-7-3");
    // All eight are still there, so making the object deletes nothing; the end of this block does.
    EXPECT_EQ(names_in(dir.path()).size(), 8u);
  }
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"nuvex-pass-7-30-0.log", "nuvex-pass-7-3", "nuvex-pass-7-3x", "other.log"}));
}

TEST(RemovePassLogs, IgnoresAMissingFolderAndAnEmptyName) {
  // There is nothing to compare: the test fails only if one of these calls throws or crashes.
  remove_pass_logs("/nonexistent-folder/nuvex-pass-1-1");
  remove_pass_logs("");
  remove_pass_logs("/");
}

}  // namespace
}  // namespace nuvex::video::media::shrink
