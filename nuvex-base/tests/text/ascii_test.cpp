/*
 * Checks the text helpers that treat only A to Z and a to z as letters, whatever the locale, and
 * leave the bytes of UTF-8 characters alone.
 */
#include <gtest/gtest.h>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::text {
namespace {

TEST(Ascii, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("MKV.Ü-Z@[`"), "mkv.Ü-z@[`");
  EXPECT_EQ(ascii_upper("webm.é-z{"), "WEBM.é-Z{");
  EXPECT_EQ(ascii_upper(""), "");
}

TEST(Ascii, HexDigitValuesInEitherCase) {
  EXPECT_EQ(hex_digit_value('0'), 0);
  EXPECT_EQ(hex_digit_value('9'), 9);
  EXPECT_EQ(hex_digit_value('a'), 10);
  EXPECT_EQ(hex_digit_value('F'), 15);
  // Most of these are direct neighbours of the valid ranges, where an off-by-one comparison would
  // show.
  for (char c : {'g', 'G', ' ', '/', ':', '@', '`'}) EXPECT_EQ(hex_digit_value(c), -1) << c;
}

TEST(Ascii, EqualIgnoringCaseComparesOtherBytesExactly) {
  EXPECT_TRUE(ascii_iequal("AppImage", "appimage"));
  EXPECT_TRUE(ascii_iequal("", ""));
  EXPECT_FALSE(ascii_iequal("mp4", "mp4 "));
  // The second bytes, 0x89 and 0xA9, differ by 0x20, just like an ASCII letter pair.
  EXPECT_FALSE(ascii_iequal("\xc3\x89", "\xc3\xa9"));  // É and é differ outside ASCII
  EXPECT_FALSE(ascii_iequal("@", "`"));                // one bit apart, not letters
}

}  // namespace
}  // namespace nuvex::text
