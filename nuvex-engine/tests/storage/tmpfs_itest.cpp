/*
 * Checks how the storage code reports a full disk, using a real volume small enough to fill. One
 * test announces a total that cannot fit and expects the refusal before any part file exists; the
 * other announces no total and meets the error in the write itself.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "nuvex-engine/storage/file_io.hpp"
#include "nuvex-engine/storage/prepare_output.hpp"
#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

using records::ConflictPolicy;
using records::Destination;
using records::EngineError;

// A 1 MiB tmpfs mounted over a temporary folder; tests skip where mounting is not allowed.
class SmallVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=1m") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    // Set only after a successful mount: TearDown also runs after a skip and must not unmount
    // then. It runs before dir_ is destroyed, so the folder is no longer a mount point when it is
    // removed.
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) {
      ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
  }
  const std::filesystem::path& volume() const { return dir_.path(); }

 private:
  testing::TempFolder dir_;
  bool mounted_ = false;
};

TEST_F(SmallVolume, TotalAboveTheFreeSpaceIsNoSpaceWithTheFolderCreatedAndNoPartFile) {
  const auto target = volume() / "downloads" / "iso";
  constexpr std::uint64_t total = 10ull * 1024 * 1024;
  auto output = prepare_output(Destination{target, std::nullopt, ConflictPolicy::Rename}, "disk.iso",
                               ".vandupart", true, total);
  ASSERT_FALSE(output);
  const auto* no_space = output.error().get<records::engine_error::NoSpace>();
  ASSERT_NE(no_space, nullptr) << records::debug_text(output.error());
  EXPECT_EQ(no_space->needed, total);
  // The exact figure depends on what tmpfs uses itself, so only the volume's size bounds it.
  EXPECT_LE(no_space->available, 1024u * 1024);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_TRUE(std::filesystem::is_empty(target));
}

// When the total was unknown the disk fills up while writing: the write fails with the system's
// no-space error, which the engine reports as NoSpace.
TEST_F(SmallVolume, WritingPastTheFreeSpaceIsNoSpace) {
  auto output = prepare_output(Destination{volume(), std::nullopt, ConflictPolicy::Rename}, "x.bin",
                               ".vandupart", false, 0);
  ASSERT_TRUE(output.has_value());
  // Twice the volume's size, so the write cannot fit however little the volume already holds.
  const auto bytes = testing::pattern_bytes(2 * 1024 * 1024);
  auto written = file_write_all_at(output->file, bytes, 0);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), std::errc::no_space_on_device);
  // The converted error must carry the 2,097,152 bytes of the attempted write, and 0 as its second
  // figure.
  EXPECT_EQ(EngineError::from_io(written.error(), bytes.size()), EngineError::no_space(bytes.size(), 0));
}

}  // namespace
}  // namespace nuvex::engine::storage
