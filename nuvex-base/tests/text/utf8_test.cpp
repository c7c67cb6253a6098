/*
 * Checks UTF-8 validation, repair, encoding, decoding and character counting against byte strings
 * written out by hand. The first two tests walk tables of input and expected result, and a failure
 * prints the input bytes so that the row can be found. The decoder is checked by a round trip
 * through the encoder, the counting functions by literal examples in which ill-formed bytes count
 * as characters too.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::text {
namespace {

TEST(Utf8, AcceptsWellFormedAndRefusesEveryMalformedShape) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},          // U+20AC
      {"\xF0\x9F\x98\x80", true},      // U+1F600
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"\xC3", false},                 // truncated
      {"\xC0\xAF", false},             // overlong '/'
      {"\xE0\x80\xAF", false},         // overlong
      {"\xED\xA0\x80", false},         // lone surrogate U+D800
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\xFF", false},
      {"a\x80", false},                // stray continuation
      {"\xE2\x82", false},             // truncated at end
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(Utf8, EachIllFormedSubpartBecomesOneReplacementCharacter) {
  struct Case {
    std::string bytes;
    std::string repaired;
  };
  // Literals are split, as in "\xFF" "b", because a hex escape takes as many hex digits as follow:
  // "\xFFb" would be read as one escape.
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},  // a truncated sequence is one subpart
      {"\xE2\x82", "\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // no lead byte takes 0xC0
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: the lead, then two strays
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"ab\xFF" "cd\xC3\xA9\xFF\xFF" "e\xC3", "ab\xEF\xBF\xBD" "cd\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD" "e\xEF\xBF\xBD"},  // runs between repairs
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.bytes), c.repaired) << ::testing::PrintToString(c.bytes);
}

TEST(Utf8, DecodesAndEncodesEveryLength) {
  // The code points encode to 1, 2, 3, 4 and 4 bytes; U+10FFFF is the highest one Unicode has.
  for (char32_t code : {U'\x41', U'\u00E9', U'\u20AC', U'\U0001F600', U'\U0010FFFF'}) {
    std::string bytes;
    append_utf8(bytes, code);
    const Decoded d = decode_at(bytes, 0);
    EXPECT_TRUE(d.valid);
    EXPECT_EQ(d.code, code);
    EXPECT_EQ(d.length, bytes.size());
  }
}

TEST(Utf8, CountsAndCutsCharacters) {
  EXPECT_EQ(scalar_count(""), 0u);
  // Seven bytes, 1 + 2 + 4, make three characters.
  EXPECT_EQ(scalar_count("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
  EXPECT_EQ(scalar_count("a\xFF\xC3"), 3u);  // each ill-formed byte one character
  // The limit counts characters, not bytes: two of them take three bytes here, and the second is
  // not cut in half.
  EXPECT_EQ(first_scalars("a\xC3\xA9" "b", 2), "a\xC3\xA9");
  EXPECT_EQ(first_scalars("ab", 5), "ab");
  EXPECT_EQ(first_scalars("ab", 0), "");
}

}  // namespace
}  // namespace nuvex::text
