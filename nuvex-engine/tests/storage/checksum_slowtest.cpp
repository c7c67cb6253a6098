/*
 * Compares file_digest with coreutils on a 100 MiB pattern file for MD5, SHA-1 and SHA-256. The
 * file is written once and read anew for each algorithm, so the result has to hold over a long run
 * of reads, not just one.
 */
#include "nuvex-engine/storage/checksum.hpp"

#include <gtest/gtest.h>

#include "nuvex-engine/storage/atomic_write.hpp"
#include "nuvex-engine/tests/storage/support/digest_oracle.hpp"
#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

TEST(FileDigestLarge, HundredMebibytesEqualCoreutils) {
  testing::TempFolder dir;
  const auto path = dir / "large.bin";
  ASSERT_TRUE(write_file_atomic(path, testing::pattern_bytes(100 * 1024 * 1024)));
  for (const auto algo : {records::ChecksumAlgo::Md5, records::ChecksumAlgo::Sha1,
                          records::ChecksumAlgo::Sha256}) {
    auto digest = file_digest(path, algo);
    ASSERT_TRUE(digest.has_value()) << digest.error().message();
    EXPECT_EQ(*digest, testing::coreutils_digest(path, algo));
  }
}

}  // namespace
}  // namespace nuvex::engine::storage
