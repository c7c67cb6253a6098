/*
 * Packs files of several GiB to check on which side of the size limit an entry takes the ZIP64
 * form. ftruncate sets the size without writing data, so the inputs need little room on a file
 * system with sparse files, though packing still has to go through all their bytes. The archive is
 * then read back for size, method and form of its entry.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stop_token>

#include "nuvex-video/media/pack/pack_zip.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/zip_read/zip_read.hpp"

// Files at the 4 GiB of a plain entry, made sparse: 5 GiB of zeros deflated to a few MB is a large
// (ZIP64) entry; 4294967294 bytes stored (a name with a stored suffix) is still a plain one.
namespace nuvex::video::media {
namespace {

namespace fs = std::filesystem;

TEST(PackZipLarge, AFiveGibFileIsALargeEntry) {
  auto dir = nuvex::testing::fixtures::TempDir::create("pack-zip-large").value();
  const fs::path big = dir.path() / "disk.img";
  // 5 times 2^30 is 5368709120, more than the 32-bit size fields of a plain entry can state.
  constexpr std::uint64_t kSize = 5ull << 30;
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
  ::close(fd);
  double last = 0;
  // A report without a progress value would leave -1 here, so the check for 1.0 needs a last
  // report that carries one.
  const auto outcome = pack_zip({big}, dir.path() / "disk.zip", [&](const SpanReport& r) { last = r.progress.value_or(-1); },
                                std::stop_token{});
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(last, 1.0);
  const auto members = nuvex::testing::zip_read::zip_members(outcome->path, false).value();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].size, kSize);
  EXPECT_EQ(nuvex::testing::zip_read::first_entry_is_zip64(outcome->path), true);
}

TEST(PackZipLarge, AStoredFileOfOneByteUnderTheLimitIsAPlainEntry) {
  auto dir = nuvex::testing::fixtures::TempDir::create("pack-zip-large").value();
  // A stored entry is as large in the archive as outside, so both of its size fields come close to
  // the limit.
  const fs::path big = dir.path() / "disk.mp4";
  // This is 2^32 - 2. A field with all 32 bits set, 2^32 - 1, means in a ZIP that the real size
  // stands in the ZIP64 field, so this is the largest size a plain entry can state.
  constexpr std::uint64_t kSize = 4294967294u;
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
  ::close(fd);
  const auto outcome = pack_zip({big}, dir.path() / "disk.zip", {}, std::stop_token{});
  ASSERT_TRUE(outcome) << outcome.error().message();
  const auto members = nuvex::testing::zip_read::zip_members(outcome->path, false).value();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].size, kSize);
  EXPECT_EQ(members[0].method, 0);
  EXPECT_EQ(nuvex::testing::zip_read::first_entry_is_zip64(outcome->path), false);
}

}  // namespace
}  // namespace nuvex::video::media
