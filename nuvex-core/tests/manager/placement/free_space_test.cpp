#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>

#include "nuvex-core/manager/placement/free_space.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::placement {
namespace {

namespace fs = std::filesystem;

// A folder that does not exist yet answers the space of the volume its nearest ancestor is on.
// The volume is a small tmpfs of the test's own, in a mount namespace of its own, so nothing
// else writes to it meanwhile; without the right to mount the test is skipped.
TEST(FreeSpaceAt, AMissingFolderAnswersItsNearestAncestorsVolume) {
  auto dir = nuvex::testing::fixtures::TempDir::create("free-space");
  ASSERT_TRUE(dir.has_value()) << dir.error();
  fs::path mnt = dir->path() / "small";
  fs::create_directories(mnt);
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=2m") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  std::ofstream(mnt / "taken", std::ios::binary) << std::string(300 * 1024, 'x');
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(mnt.c_str(), &vfs), 0);
  const std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  EXPECT_LT(free, 2u * 1024 * 1024);
  EXPECT_EQ(free_space_at(mnt / "not/there/yet"), free);
  EXPECT_EQ(free_space_at(mnt / "taken" / "beneath-a-file"), free) << "a file's volume serves too";
  EXPECT_EQ(free_space_at(mnt), free);
  umount(mnt.c_str());
}

TEST(FreeSpaceAt, NothingReadableIsNone) {
  EXPECT_EQ(free_space_at(""), std::nullopt);
  EXPECT_EQ(free_space_at("relative/missing/folder"), std::nullopt);
  EXPECT_TRUE(free_space_at("/").has_value());
}

}  // namespace
}  // namespace nuvex::core::manager::placement
