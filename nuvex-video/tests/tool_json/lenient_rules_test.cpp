/*
 * Tests the rules that turn loosely typed JSON values into texts, numbers, flags, lists and header
 * maps. For each rule a small helper parses the input with tree, applies the rule and writes the
 * outcome as text, so that a single table test can run them all through a function pointer. The
 * finite results of number_of are written by lenient_float_text, so a change in that writer also
 * shows up in the number cases. The last test checks the writer directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-video/tool_json/lenient_float_text.hpp"
#include "nuvex-video/tool_json/lenient_rules.hpp"

namespace nuvex::video::tool_json {
namespace {

// An input that does not parse is recorded as a failure, and a default value is returned so that
// the helper can still finish.
json::Value tree(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : json::Value();
}

// Each rule's result as one text: "absent", the text in quotes, the number, the list or map.
std::string text_of(std::string_view json) {
  auto t = lenient_text(tree(json));
  // The quotes keep an empty string, shown as two quote characters, apart from a value that is
  // absent.
  return t ? "\"" + *t + "\"" : "absent";
}

std::string number_of(std::string_view json) {
  auto n = lenient_number(tree(json));
  if (!n) return "absent";
  // NaN is not equal to itself, so the result could not be checked by comparing numbers; the names
  // make it and the infinities comparable.
  if (std::isnan(*n)) return "nan";
  if (std::isinf(*n)) return *n > 0 ? "inf" : "-inf";
  return lenient_float_text(*n);
}

std::string flag_of(std::string_view json) {
  auto f = lenient_flag(tree(json));
  // There are three outcomes: a flag that is present and false must not look like one that is
  // absent.
  return f ? (*f ? "true" : "false") : "absent";
}

std::string list_of(std::string_view json) {
  std::string out;
  // The brackets show where each element ends: "a" and "b" give [a][b], an empty string would give
  // [], and an empty list gives nothing.
  for (const auto& t : text_list(tree(json))) out += "[" + t + "]";
  return out;
}

std::string headers_of(std::string_view json) {
  std::string out;
  // The pairs come out in the map's own order, so the input {"b":"x","a":5} is expected as
  // a=5;b=x;.
  for (const auto& [k, v] : header_map(tree(json))) out += k + "=" + v + ";";
  return out;
}

// All the helpers have the same signature, which is what lets a case carry its rule as a plain
// function pointer.
struct RuleCase {
  const char* name;
  std::string (*rule)(std::string_view);
  std::string input;
  std::string expected;
};

// Has to stay in the namespace of RuleCase, where GoogleTest looks it up; a failing case is then
// shown by its name.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTable, ConvertsOrGivesEmpty) {
  const auto& c = GetParam();
  EXPECT_EQ(c.rule(c.input), c.expected);
}

// Integers keep their digits over the whole signed and unsigned 64-bit range. 18446744073709551616
// is one above the largest, so it is treated as a float and loses digits. Whole floats keep ".0",
// as in 1e2 to 100.0. The exponent form starts at 1e16 for large values, and for small ones it is
// used at 0.0000015 but not yet at 0.00001. Null, lists and objects have no text, while an empty
// string is a text.
INSTANTIATE_TEST_SUITE_P(
    LenientText, RuleTable,
    ::testing::Values(RuleCase{"integer", text_of, "123", "\"123\""}, RuleCase{"negative_integer", text_of, "-5", "\"-5\""},
                      RuleCase{"whole_float", text_of, "1.0", "\"1.0\""}, RuleCase{"hundred", text_of, "1e2", "\"100.0\""},
                      RuleCase{"sixteen_digits", text_of, "1e16", "\"1e+16\""},
                      RuleCase{"just_below_1e16", text_of, "9999999999999998.0", "\"9999999999999998.0\""},
                      RuleCase{"large_fraction", text_of, "2.5e20", "\"2.5e+20\""},
                      RuleCase{"smallest_plain", text_of, "0.00001", "\"0.00001\""},
                      RuleCase{"plain_small", text_of, "0.000015", "\"0.000015\""},
                      RuleCase{"exponent_small", text_of, "0.0000015", "\"1.5e-6\""},
                      RuleCase{"tiny", text_of, "1.5e-7", "\"1.5e-7\""}, RuleCase{"negative_zero", text_of, "-0.0", "\"-0.0\""},
                      RuleCase{"zero_float", text_of, "0.0", "\"0.0\""}, RuleCase{"true", text_of, "true", "\"true\""},
                      RuleCase{"false", text_of, "false", "\"false\""}, RuleCase{"null", text_of, "null", "absent"},
                      RuleCase{"list", text_of, "[1]", "absent"}, RuleCase{"object", text_of, R"({"a":"b"})", "absent"},
                      RuleCase{"empty_string", text_of, R"("")", "\"\""},
                      RuleCase{"spaces_kept", text_of, R"("  x ")", "\"  x \""},
                      RuleCase{"beyond_u64", text_of, "18446744073709551616", "\"1.8446744073709552e+19\""},
                      RuleCase{"u64_max", text_of, "18446744073709551615", "\"18446744073709551615\""},
                      RuleCase{"i64_min", text_of, "-9223372036854775808", "\"-9223372036854775808\""}));

// The whole text must be a number once the surrounding white space is gone, and that includes
// Unicode spaces such as U+00A0 and U+3000. A digit is needed on at least one side of the point,
// so "5." and ".5" count but "." does not. A text out of range still gives a value: "1e999"
// becomes infinity and "1e-999" becomes zero. The flag true is not taken as 1.
INSTANTIATE_TEST_SUITE_P(
    LenientNumber, RuleTable,
    ::testing::Values(RuleCase{"fraction_text", number_of, R"("12.5")", "12.5"},
                      RuleCase{"spaced_text", number_of, R"(" 7 ")", "7.0"},
                      RuleCase{"unicode_spaces", number_of, "\"\u00a0\u30007\u2003\"", "7.0"},
                      RuleCase{"integer", number_of, "90", "90.0"}, RuleCase{"negative", number_of, "-3", "-3.0"},
                      RuleCase{"float", number_of, "2.25", "2.25"}, RuleCase{"word", number_of, R"("abc")", "absent"},
                      RuleCase{"unit_after", number_of, R"("640px")", "absent"},
                      RuleCase{"empty", number_of, R"("")", "absent"}, RuleCase{"blank", number_of, R"("  ")", "absent"},
                      RuleCase{"exponent_text", number_of, R"("2.5e2")", "250.0"},
                      RuleCase{"upper_exponent", number_of, R"("1E3")", "1000.0"},
                      RuleCase{"plus_sign", number_of, R"("+4")", "4.0"}, RuleCase{"point_first", number_of, R"(".5")", "0.5"},
                      RuleCase{"point_last", number_of, R"("5.")", "5.0"}, RuleCase{"point_alone", number_of, R"(".")", "absent"},
                      RuleCase{"sign_alone", number_of, R"("-")", "absent"},
                      RuleCase{"exponent_without_digits", number_of, R"("1e")", "absent"},
                      RuleCase{"hex", number_of, R"("0x10")", "absent"}, RuleCase{"two_signs", number_of, R"("--1")", "absent"},
                      RuleCase{"inner_space", number_of, R"("1 2")", "absent"},
                      RuleCase{"infinity_word", number_of, R"("Infinity")", "inf"},
                      RuleCase{"inf_upper", number_of, R"("INF")", "inf"},
                      RuleCase{"negative_inf", number_of, R"("-inf")", "-inf"},
                      RuleCase{"nan_word", number_of, R"("NaN")", "nan"},
                      RuleCase{"beyond_range", number_of, R"("1e999")", "inf"},
                      RuleCase{"below_range", number_of, R"("1e-999")", "0.0"},
                      RuleCase{"nan_with_sign_and_more", number_of, R"("nan1")", "absent"},
                      RuleCase{"true", number_of, "true", "absent"}, RuleCase{"null", number_of, "null", "absent"},
                      RuleCase{"list", number_of, "[1]", "absent"}, RuleCase{"object", number_of, "{}", "absent"}));

// Only exact spellings count: "yes", "True" and "true", or "no", "False" and "false". Other texts,
// even "YES" and "1", are absent rather than false. A number is true unless it is zero, so -1 and
// 0.5 are both true.
INSTANTIATE_TEST_SUITE_P(
    LenientFlag, RuleTable,
    ::testing::Values(RuleCase{"yes", flag_of, R"("yes")", "true"}, RuleCase{"True", flag_of, R"("True")", "true"},
                      RuleCase{"true_text", flag_of, R"("true")", "true"}, RuleCase{"no", flag_of, R"("no")", "false"},
                      RuleCase{"False", flag_of, R"("False")", "false"}, RuleCase{"YES", flag_of, R"("YES")", "absent"},
                      RuleCase{"one_text", flag_of, R"("1")", "absent"}, RuleCase{"on", flag_of, R"("on")", "absent"},
                      RuleCase{"zero", flag_of, "0", "false"}, RuleCase{"two", flag_of, "2", "true"},
                      RuleCase{"negative", flag_of, "-1", "true"}, RuleCase{"half", flag_of, "0.5", "true"},
                      RuleCase{"float_zero", flag_of, "0.0", "false"}, RuleCase{"true", flag_of, "true", "true"},
                      RuleCase{"false", flag_of, "false", "false"}, RuleCase{"null", flag_of, "null", "absent"},
                      RuleCase{"list", flag_of, "[true]", "absent"}));

// Elements are filtered, not converted: the 1 and the true disappear, although the text rule alone
// would turn them into texts. A single string is not taken as a list of one.
INSTANTIATE_TEST_SUITE_P(
    TextList, RuleTable,
    ::testing::Values(RuleCase{"strings_kept", list_of, R"(["a",1,null,"b",["c"],{},true])", "[a][b]"},
                      RuleCase{"single_string", list_of, R"("a")", ""}, RuleCase{"object", list_of, R"({"a":"b"})", ""}));

// Numbers are converted by value and not copied as written, so 2.50 becomes 2.5 and 1e3 becomes
// 1000.0. Flags are dropped here, unlike in the text rule. When a key is repeated the later value
// stays.
INSTANTIATE_TEST_SUITE_P(
    HeaderMap, RuleTable,
    ::testing::Values(RuleCase{"text_and_number_kept", headers_of, R"({"b":"x","a":5,"c":true,"d":null,"e":[],"f":{}})", "a=5;b=x;"},
                      RuleCase{"float_value", headers_of, R"({"q":2.50,"k":1e3})", "k=1000.0;q=2.5;"},
                      RuleCase{"repeated_key_keeps_later", headers_of, R"({"a":"1","a":"2"})", "a=2;"},
                      RuleCase{"string", headers_of, R"("x")", ""}, RuleCase{"list", headers_of, R"([["a","b"]])", ""}));

TEST(LenientFloatText, SignsEveryExponent) {
  // Large values get an explicit plus sign after the e, and 123456.5 shows that values in the
  // plain range get no exponent.
  EXPECT_EQ(lenient_float_text(1e16), "1e+16");
  EXPECT_EQ(lenient_float_text(-2e20), "-2e+20");
  EXPECT_EQ(lenient_float_text(1.5e-6), "1.5e-6");
  EXPECT_EQ(lenient_float_text(123456.5), "123456.5");
}

}  // namespace
}  // namespace nuvex::video::tool_json
