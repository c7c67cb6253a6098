/*
 * Checks the two sources of a segment's IV: the text of a key tag, read as a hexadecimal number,
 * and a sequence number used when no text is given. Both yield sixteen bytes with the most
 * significant first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "nuvex-engine/media/hls/iv.hpp"
#include "support/plan_rows.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;
using test::iv_ending;

// The flag is needed because an absent text also leaves iv empty, yet counts as success.
struct IvCase {
  const char* name;
  std::optional<std::string> text;
  std::optional<Iv> iv;       // when it reads
  bool fails = false;         // "bad IV" + the text as written
};
void PrintTo(const IvCase& c, std::ostream* os) { *os << c.name; }

class HlsIv : public ::testing::TestWithParam<IvCase> {};

TEST_P(HlsIv, ReadsA128BitNumberMostSignificantByteFirst) {
  const IvCase& c = GetParam();
  const auto got = parse_hls_iv(c.text);
  if (c.fails) {
    ASSERT_FALSE(got.has_value());
    // Reading the text here needs every failing row to have one.
    EXPECT_EQ(got.error(), EngineError::hls("bad IV " + *c.text));
  } else {
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
    EXPECT_EQ(*got, c.iv);
  }
}

const Iv kAllBytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

// The digit count is limited as well as the value: 33 digits fail even though the number is 1.
// Spaces around the text are skipped for reading but kept in the error message. A plus after the
// prefix is accepted only with digits behind it.
const IvCase kIvCases[] = {
    {"None", std::nullopt, std::nullopt},
    {"One", "0x1", iv_ending(1)},
    {"UpperPrefix", "0X1", iv_ending(1)},
    {"TrimmedAround", "  0x0A  ", iv_ending(10)},
    {"ThirtyTwoDigitsMixedCase", "0x00112233445566778899AaBbCcDdEeFf", kAllBytes},
    {"LeadingPlus", "0x+ff", iv_ending(0xff)},
    {"ThirtyThreeDigits", "0x000000000000000000000000000000001", std::nullopt, true},
    {"NoPrefix", "00000000000000000000000000000001", std::nullopt, true},
    {"PrefixOnly", "0x", std::nullopt, true},
    {"LonePlus", "0x+", std::nullopt, true},
    {"NotHex", "0x1g", std::nullopt, true},
    {"UntrimmedTextInTheMessage", " 0xzz ", std::nullopt, true},
};
INSTANTIATE_TEST_SUITE_P(Texts, HlsIv, ::testing::ValuesIn(kIvCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HlsIv, ASequenceNumberIsEightZeroBytesThenTheNumber) {
  EXPECT_EQ(sequence_iv(9), iv_ending(9));
  // Eight different bytes make a reversed byte order visible.
  const Iv big{0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  EXPECT_EQ(sequence_iv(0x0102030405060708ull), big);
}

}  // namespace
}  // namespace nuvex::engine::media
