#include <gtest/gtest.h>

#include <string>

#include "nuvex-core/grabber/html_attribute_value.hpp"

namespace nuvex::core::grabber {
namespace {

struct ValueCase {
  const char* name;
  std::string raw;
  std::string text;
};

class DecodeAttributeValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(DecodeAttributeValue, ReadsCharacterReferencesAsHtmlDoes) {
  EXPECT_EQ(decode_attribute_value(GetParam().raw), GetParam().text);
}

const ValueCase kValueCases[] = {
    {"plain_text_unchanged", "a/b?c=d", "a/b?c=d"},
    {"named_with_semicolon", "a&amp;b&lt;&gt;&quot;", "a&b<>\""},
    {"legacy_name_at_the_end", "caf&eacute", "caf\xC3\xA9"},
    {"legacy_name_before_a_letter_or_equals_stays", "?x=1&copy=2&ampx", "?x=1&copy=2&ampx"},
    {"legacy_name_before_other_text_decodes", "&amp-&lt.", "&-<."},
    {"longest_name_wins_and_a_legacy_prefix_before_a_letter_stays", "&notin; &notit; &not;it", "\xE2\x88\x89 &notit; \xC2\xACit"},
    {"unknown_name_stays", "&nosuchname; &", "&nosuchname; &"},
    {"two_code_points", "&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8"},
    {"numeric_decimal_and_hex", "&#47;&#x2f;&#X2F&#65", "///A"},
    {"numeric_without_digits_stays", "&#;&#x;", "&#;&#x;"},
    {"numeric_nothing_and_out_of_range", "&#0;&#xD800;&#x110000;&#99999999999999;",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"numeric_windows_1252_range", "&#x80;&#150;&#x81;", "\xE2\x82\xAC\xE2\x80\x93\xC2\x81"},
    {"nul_replaced", std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"},
};

INSTANTIATE_TEST_SUITE_P(Values, DecodeAttributeValue, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::grabber
