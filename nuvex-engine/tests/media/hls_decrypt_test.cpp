/*
 * Encrypts known bytes with the test helper and checks that the segment decryptor either gives
 * them back or refuses. All cases share one key and one IV, and the refusals all expect the same
 * error, whether the length or the padding is at fault.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-engine/media/hls/decrypt.hpp"
#include "support/aes_encrypt.hpp"

namespace nuvex::engine::media {
namespace {

const AesKey kKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const Iv kIv{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};

const records::EngineError kFailed = records::EngineError::hls("AES-128 decryption failed (wrong key or corrupt segment)");

class HlsDecryptSizes : public ::testing::TestWithParam<std::size_t> {};

// Every plain size, block-aligned or not, comes back exactly after PKCS#7 padding.
TEST_P(HlsDecryptSizes, GivesBackThePlainBytes) {
  std::string plain(GetParam(), '\0');
  // The pattern repeats only after 256 bytes, so neighbouring blocks differ and a swapped or
  // repeated block would show.
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 + 3);
  const std::string encrypted = test::aes_128_cbc_encrypt(kKey, kIv, plain);
  const auto got = decrypt_hls_segment(kKey, kIv, encrypted);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  EXPECT_EQ(*got, plain);
}
// Sizes 0 and 16 gain a whole block of padding, giving 16 and 32 encrypted bytes, while 15 gains a
// single byte.
INSTANTIATE_TEST_SUITE_P(Bytes, HlsDecryptSizes, ::testing::Values(0, 1, 15, 16, 17, 188 * 7, 65536));

struct BadCase {
  const char* name;
  std::string encrypted;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Two blocks whose decrypted last block ends as given.
std::string two_blocks_ending(const std::string& tail) {
  // The tail may have at most 32 bytes, since the subtraction is unsigned and would wrap.
  std::string plain(32 - tail.size(), 'x');
  return test::aes_128_cbc_encrypt(kKey, kIv, plain + tail, false);
}

class HlsDecryptRefusal : public ::testing::TestWithParam<BadCase> {};

TEST_P(HlsDecryptRefusal, GivesTheDecryptionText) {
  const auto got = decrypt_hls_segment(kKey, kIv, GetParam().encrypted);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), kFailed);
}

// Padding lengths run from 1 to 16, so 0 and 0x11 (17) are both out of range. In the last row the
// final byte announces three padding bytes, but the middle one is 2.
const BadCase kBadCases[] = {
    {"FifteenBytes", std::string(15, 'a')},
    {"Empty", ""},
    {"NotWholeBlocks", std::string(33, 'a')},
    {"LastByteZero", two_blocks_ending(std::string(1, '\0'))},
    {"LastByteSeventeen", two_blocks_ending(std::string(1, '\x11'))},
    {"PaddingBytesDiffer", two_blocks_ending("\x03\x02\x03")},
};
INSTANTIATE_TEST_SUITE_P(Segments, HlsDecryptRefusal, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sixteen is the largest valid padding length: the second block goes entirely and the first
// remains.
TEST(HlsDecrypt, AFullBlockOfSixteensIsAllPadding) {
  const auto got = decrypt_hls_segment(kKey, kIv, two_blocks_ending(std::string(16, '\x10')));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, std::string(16, 'x'));
}

}  // namespace
}  // namespace nuvex::engine::media
