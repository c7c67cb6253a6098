/*
 * Pins down what the JSON parser accepts and the exact message and position for what it refuses. A
 * table maps each text to the compact print of its tree or to an error, so the printer is
 * exercised along with the parser. Two further tests look at what the print does not show
 * directly: the kind a number is stored as, and the byte limit on the input.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"

namespace nuvex::json {
namespace {

// One text and what parsing it gives: the compact text of the tree, or the full error message.
struct ParseCase {
  const char* name;
  // Owns its bytes, since some rows are built at run time, such as nested(127).
  std::string text;
  std::string expected;
  // Needed because expected holds either JSON or a message, and its text alone does not say which.
  bool ok;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Gives depth opening brackets and as many closing ones: nested(3) is [[[]]]. A negative depth
// would turn into a huge size in the cast.
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTreeOrExactMessage) {
  const auto& c = GetParam();
  auto v = parse(c.text);
  if (c.ok) {
    ASSERT_TRUE(v.has_value()) << v.error().message();
    // Comparing the print also checks number form, key order and escapes: -0 has to come out as
    // -0.0.
    EXPECT_EQ(to_text(*v), c.expected);
  } else {
    // The tree is printed only when the assertion fails, which is when v does hold one.
    ASSERT_FALSE(v.has_value()) << to_text(*v);
    EXPECT_EQ(v.error().message(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTable,
    ::testing::Values(
        ParseCase{"empty", "", "EOF while parsing a value at line 1 column 0", false},
        ParseCase{"only_space", "  \n", "EOF while parsing a value at line 2 column 0", false},
        ParseCase{"object_then_space", "{}  \n", "{}", true},
        ParseCase{"object_then_x", "{} x", "trailing characters at line 1 column 4", false},
        ParseCase{"depth_127", nested(127), nested(127), true},
        ParseCase{"depth_128", nested(128), "recursion limit exceeded at line 1 column 129", false},
        ParseCase{"minus_zero", "-0", "-0.0", true},
        ParseCase{"u64_max", "18446744073709551615", "18446744073709551615", true},
        ParseCase{"two_to_64", "18446744073709551616", "1.8446744073709552e19", true},
        ParseCase{"i64_min", "-9223372036854775808", "-9223372036854775808", true},
        ParseCase{"below_i64_min", "-9223372036854775809", "-9.223372036854776e18", true},
        ParseCase{"huge_exponent", "1e400", "number out of range at line 1 column 5", false},
        ParseCase{"tiny_exponent", "1e-400", "0.0", true},
        ParseCase{"tiny_negative", "-1e-400", "-0.0", true},
        ParseCase{"tiny_without_exponent", "0." + std::string(400, '0') + "1", "0.0", true},
        ParseCase{"lone_leading_surrogate", R"(["\uD800"])", "unexpected end of hex escape at line 1 column 9", false},
        ParseCase{"lone_trailing_surrogate", R"(["\uDC00"])", "lone leading surrogate in hex escape at line 1 column 8", false},
        ParseCase{"bad_pair", R"(["\uD800\u0041"])", "lone leading surrogate in hex escape at line 1 column 14", false},
        ParseCase{"good_pair", R"(["\uD83D\uDE00"])", "[\"\xF0\x9F\x98\x80\"]", true},
        ParseCase{"trailing_comma_array", "[1,]", "trailing comma at line 1 column 4", false},
        ParseCase{"trailing_comma_object", R"({"a":1,})", "trailing comma at line 1 column 8", false},
        ParseCase{"control_character", "[\"a\tb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4", false},
        ParseCase{"byte_order_mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1", false},
        ParseCase{"invalid_utf8", "[\"\xC3\"]", "invalid unicode code point at line 1 column 3", false},
        ParseCase{"leading_zero", "01", "invalid number at line 1 column 2", false},
        ParseCase{"bare_minus", "-", "EOF while parsing a value at line 1 column 1", false},
        ParseCase{"dot_no_digits", "[1.]", "invalid number at line 1 column 4", false},
        ParseCase{"eof_in_list", "[1", "EOF while parsing a list at line 1 column 2", false},
        ParseCase{"eof_after_open_bracket", "[ ", "EOF while parsing a list at line 1 column 2", false},
        ParseCase{"eof_after_comma_in_list", "[1,", "EOF while parsing a value at line 1 column 3", false},
        ParseCase{"eof_in_object", R"({"a":1)", "EOF while parsing an object at line 1 column 6", false},
        ParseCase{"eof_in_string", R"(["ab)", "EOF while parsing a string at line 1 column 4", false},
        ParseCase{"missing_colon", R"({"a" 1})", "expected `:` at line 1 column 6", false},
        ParseCase{"missing_comma_list", "[1 2]", "expected `,` or `]` at line 1 column 4", false},
        ParseCase{"missing_comma_object", R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8", false},
        ParseCase{"bad_word", "[tru]", "expected ident at line 1 column 5", false},
        ParseCase{"number_key", "{1:2}", "key must be a string at line 1 column 2", false},
        ParseCase{"bad_escape", R"(["\x"])", "invalid escape at line 1 column 4", false},
        ParseCase{"single_quote", "['a']", "expected value at line 1 column 2", false},
        ParseCase{"second_line", "[\n  1,\n  x]", "expected value at line 3 column 3", false},
        ParseCase{"repeated_key_last_wins", R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})", true},
        ParseCase{"keys_byte_order", R"({"alpha":1,"Zeta":2,"final_url":3,"final_path":4})",
                  R"({"Zeta":2,"alpha":1,"final_path":4,"final_url":3})", true},
        ParseCase{"escapes_decoded", R"(["\"\\\/\b\f\n\r\t\u0001\u00e9"])", "[\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\xC3\xA9\"]", true}));

// Whole numbers without a minus are u64, those with one i64. A fraction or an exponent makes f64
// even for a whole value such as 8.0 or 1e3, and so does leaving the integer range. -0 is f64
// because an integer cannot keep the sign of zero.
TEST(Parse, NumberKindsAreClassified) {
  struct Row {
    const char* text;
    Kind kind;
  } rows[] = {{"0", Kind::u64}, {"7", Kind::u64}, {"-7", Kind::i64}, {"-0", Kind::f64}, {"8.0", Kind::f64},
              {"1e3", Kind::f64}, {"18446744073709551616", Kind::f64}, {"-9223372036854775809", Kind::f64}};
  for (const auto& r : rows) {
    auto v = parse(r.text);
    // Ends the test at the first text that fails to parse, so kind() is not called on a missing
    // value.
    ASSERT_TRUE(v.has_value()) << r.text;
    EXPECT_EQ(v->kind(), r.kind) << r.text;
  }
}

TEST(Parse, ByteLimitRefusesLongTextsOnly) {
  // A text exactly as long as the limit is accepted.
  EXPECT_TRUE(parse("[1,2]", {.max_bytes = 5}).has_value());
  // The trailing space is the sixth byte. It counts although it adds nothing to the value.
  auto v = parse("[1,2] ", {.max_bytes = 5});
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().message(), "JSON text of 6 bytes is over the limit of 5 bytes");
}

}  // namespace
}  // namespace nuvex::json
