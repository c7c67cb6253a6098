#include <gtest/gtest.h>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::text {
namespace {

TEST(Ascii, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("MKV.Ü-Z@[`"), "mkv.Ü-z@[`");
  EXPECT_EQ(ascii_upper("webm.é-z{"), "WEBM.é-Z{");
  EXPECT_EQ(ascii_upper(""), "");
}

TEST(Ascii, EqualIgnoringCaseComparesOtherBytesExactly) {
  EXPECT_TRUE(ascii_iequal("AppImage", "appimage"));
  EXPECT_TRUE(ascii_iequal("", ""));
  EXPECT_FALSE(ascii_iequal("mp4", "mp4 "));
  EXPECT_FALSE(ascii_iequal("\xc3\x89", "\xc3\xa9"));  // É and é differ outside ASCII
  EXPECT_FALSE(ascii_iequal("@", "`"));                // one bit apart, not letters
}

}  // namespace
}  // namespace nuvex::text
