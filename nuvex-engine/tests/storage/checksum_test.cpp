/*
 * Checks file digests and the two text helpers used to compare them, hex_lower and
 * normalize_checksum. Files of chosen sizes are hashed and compared with coreutils, while short
 * inputs are compared with fixed literals that need no outside tool. The error cases expect the
 * system's own codes to come through unchanged.
 */
#include "nuvex-engine/storage/checksum.hpp"

#include <gtest/gtest.h>
#include <ostream>

#include "nuvex-engine/storage/atomic_write.hpp"
#include "nuvex-engine/tests/storage/support/digest_oracle.hpp"
#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

using records::ChecksumAlgo;
using testing::TempFolder;

constexpr std::size_t mib = 1024 * 1024;

struct DigestCase {
  const char* name;
  std::size_t size;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

class FileDigest : public ::testing::TestWithParam<DigestCase> {};

// Sizes around the 1 MiB read buffer: empty, exactly one buffer, one byte into the next.
TEST_P(FileDigest, EqualsCoreutilsForEveryAlgorithm) {
  TempFolder dir;
  const auto path = dir / "data.bin";
  ASSERT_TRUE(write_file_atomic(path, testing::pattern_bytes(GetParam().size)));
  for (const auto algo : {ChecksumAlgo::Md5, ChecksumAlgo::Sha1, ChecksumAlgo::Sha256}) {
    auto digest = file_digest(path, algo);
    ASSERT_TRUE(digest.has_value()) << digest.error().message();
    // One test name covers three algorithms, so the number printed here tells which of them
    // failed.
    EXPECT_EQ(*digest, testing::coreutils_digest(path, algo)) << static_cast<int>(algo);
  }
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, FileDigest,
                         ::testing::Values(DigestCase{"empty", 0}, DigestCase{"one_mib", mib},
                                           DigestCase{"one_mib_and_one", mib + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileDigestKnown, EmptyFileGivesThePublishedDigestsOfTheRightLength) {
  TempFolder dir;
  testing::write_text(dir / "empty", "");
  EXPECT_EQ(file_digest(dir / "empty", ChecksumAlgo::Md5).value(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(file_digest(dir / "empty", ChecksumAlgo::Sha1).value(),
            "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(file_digest(dir / "empty", ChecksumAlgo::Sha256).value(),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(FileDigestKnown, MissingFileReturnsTheOpenError) {
  TempFolder dir;
  auto digest = file_digest(dir / "absent", ChecksumAlgo::Sha256);
  ASSERT_FALSE(digest);
  EXPECT_EQ(digest.error(), std::errc::no_such_file_or_directory);
  // On Linux a read-only open of a folder succeeds and only the read reports this error, so the
  // case covers more than a failed open.
  EXPECT_EQ(file_digest(dir.path(), ChecksumAlgo::Md5).error(), std::errc::is_a_directory);
}

TEST(Checksum, ExpectedTextInUpperCaseWithWhiteSpaceMatchesTheDigest) {
  TempFolder dir;
  testing::write_text(dir / "abc", "abc");
  const auto digest = file_digest(dir / "abc", ChecksumAlgo::Sha1).value();
  EXPECT_EQ(digest, "a9993e364706816aba3e25717850c26c9cd0d89d");
  // Spaces, tabs and line ends are trimmed at both ends and the letters lowered, which makes the
  // text equal to what file_digest returns.
  EXPECT_EQ(normalize_checksum(" \tA9993E364706816ABA3E25717850C26C9CD0D89D\r\n"), digest);
  // Only ASCII letters change case; inner white space stays, so such a text does not match.
  EXPECT_EQ(normalize_checksum("AB CD\xC3\x89"), "ab cd\xC3\x89");
  // Text made of white space only becomes empty and is not an error.
  EXPECT_EQ(normalize_checksum("   "), "");
}

TEST(Checksum, HexLowerWritesTheHighHalfFirst) {
  // Small values show the padding: 0x0f has to give 0f, not f, so four bytes always make eight
  // characters.
  const std::byte bytes[] = {std::byte{0x00}, std::byte{0x0f}, std::byte{0xa5}, std::byte{0xff}};
  EXPECT_EQ(hex_lower(bytes), "000fa5ff");
  EXPECT_EQ(hex_lower({}), "");
}

}  // namespace
}  // namespace nuvex::engine::storage
