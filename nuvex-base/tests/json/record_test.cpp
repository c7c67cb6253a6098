/*
 * Checks how records, enumerations and tagged variants are read from JSON and written to it.
 * Reading takes two roads, straight from text or through a parsed tree, and the table gives for
 * each row the record printed after "ok " or the exact message. Messages from the text road carry
 * a line and column, those from the tree road none. Later tests cover nesting limits, skipped
 * values, both writers and the round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/tests/json/support/fixtures.hpp"
#include "testing/records/record_outcome.hpp"

namespace nuvex::json::fixtures {
namespace {

using nuvex::testing::records::read_outcome;
using nuvex::testing::records::ReadCase;
using nuvex::testing::records::ReadTable;
using nuvex::testing::records::Via;

// One body serves every record type, because each row brings its own read function and both sides
// are compared as plain strings.
TEST_P(ReadTable, GivesRecordOrExactMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(c.read(c.input, c.via), c.expected) << c.input;
}

// Prefs has a default for each field, so {} and [] both read as the default record. A short array
// such as [false,3] sets the first two fields, and {"inner":{"on":false}} keeps the inner depth of
// 2. Keys are matched by exact case, so "Theme" is skipped as unknown. For integer fields the form
// is judged before the range: 8.0 is an invalid type for u8, 256 an invalid value.
constexpr auto prefs = read_outcome<Prefs>;
// Found has no defaults. Its optional fields may be missing as keys and then read as null, but the
// array form needs all six elements, so ["u","f",1] fails with length 3. With several keys
// missing, the first in declaration order is named: {"depth":1} reports `url`. A repeated key is
// refused in text, while in a tree the last value wins.
constexpr auto found = read_outcome<Found>;
// A record of one field, for the singular "1 element" in the message. In text, surplus is noticed
// where it starts: the second element of ["a", "b"] gives trailing characters at column 7.
constexpr auto single = read_outcome<Single>;
// A unit name may be a string or the only key of an object whose value is null, so {"dark":null}
// reads as "dark". The roads word some failures differently: 5 is "expected value" in text and an
// invalid type in a tree.
constexpr auto theme = read_outcome<Theme>;
// Two names are joined with "or"; three or more are listed after "one of".
constexpr auto pick = read_outcome<Pick>;
// A single name is given without either form.
constexpr auto solo = read_outcome<Solo>;
// The tag sits among the variant's own fields and may come last, so
// {"radius":2,"x":[1],"kind":"circle"} still reads. In array form it comes first and is not
// counted in the length: ["circle"] fails with length 0. The unit variant ignores extra keys but
// refuses extra elements. A second tag is refused at its own colon, whereas a repeated radius is
// reported at the closing brace, column 39 in that row.
constexpr auto shape = read_outcome<Shape>;
// Tag and content are two separate keys in either order. Content that comes first can be judged
// only once the tag is known, so "x" for max_height is refused at column 32, where the tag ends. A
// unit variant takes a missing or null value, and 1 is an error. The array form needs both
// elements, even for a unit: ["none"] fails with length 1.
constexpr auto act = read_outcome<Action>;

// Rows that change one field cut this string and put the new text in between. Most cuts search for
// the old text, but one uses fixed offsets: 3 is the length of "ok " and 35 is where "port"
// starts. A change to the first two fields has to move that 35, and a changed default has to be
// changed in the searches too.
const std::string prefs_default =
    R"(ok {"enabled":true,"connections":8,"port":80,"retries":20,"limit":5242880,"index":0,"volume":0.6,"ratio":1.5,)"
    R"("name":"nuvex","dir":"/tmp","site":"https://example.com/","tags":["a","b"],"keys":{},"theme":"dark","note":null,)"
    R"("pair":["x",false],"inner":{"depth":2,"on":true},"extra":null,"offset":-1})";

// One row per message template of the record rules (and per rule that reads).
INSTANTIATE_TEST_SUITE_P(
    Messages, ReadTable,
    ::testing::Values(
        // defaults and forms
        ReadCase{"empty_object_is_default", prefs, Via::text, "{}", prefs_default},
        ReadCase{"empty_array_is_default", prefs, Via::text, "[]", prefs_default},
        ReadCase{"short_array_takes_defaults", prefs, Via::tree, "[false,3]",
                 prefs_default.substr(0, 3) + R"({"enabled":false,"connections":3,)" + prefs_default.substr(35)},
        ReadCase{"unknown_and_case_differing_keys_skipped", prefs, Via::text,
                 R"({"Theme":"light","zzz":[[[[{"a":[1,2,{}]}]]]],"theme":"system"})",
                 prefs_default.substr(0, prefs_default.find("\"dark\"")) + "\"system\"" + prefs_default.substr(prefs_default.find("\"dark\"") + 6)},
        ReadCase{"nested_record_completed_from_its_default", prefs, Via::text, R"({"inner":{"on":false}})",
                 prefs_default.substr(0, prefs_default.find("\"on\":true")) + "\"on\":false" + prefs_default.substr(prefs_default.find("\"on\":true") + 9)},
        // invalid type
        ReadCase{"invalid_type_float_for_u8", prefs, Via::text, R"({"connections":8.0})", "invalid type: floating point `8.0`, expected u8 at line 1 column 18"},
        ReadCase{"invalid_type_minus_zero_for_u8", prefs, Via::tree, R"({"connections":-0})", "invalid type: floating point `-0.0`, expected u8"},
        ReadCase{"invalid_type_string_for_u8", prefs, Via::text, R"({"connections":"8"})", "invalid type: string \"8\", expected u8 at line 1 column 18"},
        ReadCase{"invalid_type_null_for_u64", prefs, Via::text, R"({"limit":null})", "invalid type: null, expected u64 at line 1 column 13"},
        ReadCase{"invalid_type_bool_for_usize", prefs, Via::tree, R"({"index":true})", "invalid type: boolean `true`, expected usize"},
        ReadCase{"invalid_type_u32_from_1e3", prefs, Via::tree, R"({"retries":1e3})", "invalid type: floating point `1000.0`, expected u32"},
        ReadCase{"invalid_type_integer_for_bool", prefs, Via::text, R"({"enabled":1})", "invalid type: integer `1`, expected a boolean at line 1 column 12"},
        ReadCase{"invalid_type_null_for_text", prefs, Via::tree, R"({"name":null})", "invalid type: null, expected a string"},
        ReadCase{"invalid_type_string_for_f32", prefs, Via::text, R"({"volume":"1"})", "invalid type: string \"1\", expected f32 at line 1 column 13"},
        ReadCase{"invalid_type_map_for_list", prefs, Via::tree, R"({"tags":{}})", "invalid type: map, expected a sequence"},
        ReadCase{"invalid_type_sequence_for_map", prefs, Via::tree, R"({"keys":[]})", "invalid type: sequence, expected a map"},
        ReadCase{"invalid_type_number_in_map", prefs, Via::tree, R"({"keys":{"a":1}})", "invalid type: integer `1`, expected a string"},
        ReadCase{"invalid_type_path", prefs, Via::tree, R"({"dir":5})", "invalid type: integer `5`, expected path string"},
        ReadCase{"invalid_type_url", prefs, Via::tree, R"({"site":[]})", "invalid type: sequence, expected a string representing an URL"},
        ReadCase{"invalid_type_pair", prefs, Via::tree, R"({"pair":"x"})", "invalid type: string \"x\", expected a tuple of size 2"},
        ReadCase{"invalid_type_null_record", prefs, Via::text, R"({"inner":null})", "invalid type: null, expected struct Inner at line 1 column 13"},
        ReadCase{"invalid_type_top_level", found, Via::tree, "7", "invalid type: integer `7`, expected struct Found"},
        ReadCase{"invalid_type_list_element", prefs, Via::tree, R"({"tags":["a",2]})", "invalid type: integer `2`, expected a string"},
        // invalid value
        ReadCase{"invalid_value_u8_256", prefs, Via::text, R"({"connections":256})", "invalid value: integer `256`, expected u8 at line 1 column 18"},
        ReadCase{"invalid_value_u8_negative", prefs, Via::tree, R"({"connections":-1})", "invalid value: integer `-1`, expected u8"},
        ReadCase{"invalid_value_u16", prefs, Via::tree, R"({"port":70000})", "invalid value: integer `70000`, expected u16"},
        ReadCase{"invalid_value_u32", prefs, Via::tree, R"({"retries":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        ReadCase{"invalid_value_f32_beyond_range", prefs, Via::text, R"({"volume":1e39})", "invalid value: floating point `1e39`, expected f32 at line 1 column 14"},
        ReadCase{"invalid_value_i32_high", prefs, Via::tree, R"({"offset":2147483648})", "invalid value: integer `2147483648`, expected i32"},
        ReadCase{"invalid_value_i32_low", prefs, Via::tree, R"({"offset":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
        ReadCase{"invalid_type_float_for_i32", prefs, Via::tree, R"({"offset":-1.5})", "invalid type: floating point `-1.5`, expected i32"},
        ReadCase{"url_is_serialized", prefs, Via::tree, R"({"site":"HTTPS://Example.COM:443/a/../b"})",
                 prefs_default.substr(0, prefs_default.find("\"https://example.com/\"")) + "\"https://example.com/b\"" +
                     prefs_default.substr(prefs_default.find("\"https://example.com/\"") + 22)},
        ReadCase{"url_bad_port", prefs, Via::tree, R"({"site":"http://h:99999/"})", "invalid port number: \"http://h:99999/\""},
        ReadCase{"url_without_scheme", prefs, Via::text, R"({"site":"example.com/x"})", "relative URL without a base: \"example.com/x\" at line 1 column 23"},
        // lengths
        ReadCase{"invalid_length_required", found, Via::text, R"(["u","f",null,null,"r"])", "invalid length 5, expected struct Found with 6 elements at line 1 column 23"},
        ReadCase{"invalid_length_optional_without_default", found, Via::tree, R"(["u","f",1])", "invalid length 3, expected struct Found with 6 elements"},
        ReadCase{"invalid_length_one_element", single, Via::tree, "[]", "invalid length 0, expected struct Single with 1 element"},
        ReadCase{"invalid_length_too_many_tree", prefs, Via::tree, R"({"inner":[3,true,1,2]})", "invalid length 4, expected fewer elements in array"},
        ReadCase{"trailing_characters_too_many_text", single, Via::text, R"(["a", "b"])", "trailing characters at line 1 column 7"},
        ReadCase{"trailing_comma_after_last_field", single, Via::text, R"(["a",])", "trailing comma at line 1 column 6"},
        ReadCase{"invalid_length_pair_short", prefs, Via::text, R"({"pair":["x"]})", "invalid length 1, expected a tuple of size 2 at line 1 column 13"},
        ReadCase{"pair_too_long_text", prefs, Via::text, R"({"pair":["x",true,1]})", "trailing characters at line 1 column 19"},
        ReadCase{"full_array_reads", found, Via::text, R"(["u","f",null,"text/plain","r",3])", R"(ok {"url":"u","fileName":"f","size":null,"mime":"text/plain","referer":"r","depth":3})"},
        // missing and duplicate
        ReadCase{"missing_field", found, Via::text, R"({"url":"u","fileName":"f","referer":"r"})", "missing field `depth` at line 1 column 40"},
        ReadCase{"missing_first_in_declaration_order", found, Via::tree, R"({"depth":1})", "missing field `url`"},
        ReadCase{"optional_missing_is_absent", found, Via::tree, R"({"url":"u","fileName":"f","referer":"r","depth":1})", R"(ok {"url":"u","fileName":"f","size":null,"mime":null,"referer":"r","depth":1})"},
        ReadCase{"duplicate_field", found, Via::text, R"({"url":"u","url":"v"})", "duplicate field `url` at line 1 column 17"},
        ReadCase{"duplicate_in_tree_last_wins", found, Via::tree, R"({"url":"u","fileName":"f","referer":"r","depth":1,"depth":2})", R"(ok {"url":"u","fileName":"f","size":null,"mime":null,"referer":"r","depth":2})"},
        ReadCase{"map_keeps_last_value", prefs, Via::text, R"({"keys":{"b":"1","a":"2","b":"3"}})",
                 prefs_default.substr(0, prefs_default.find("\"keys\":{}")) + R"("keys":{"a":"2","b":"3"})" + prefs_default.substr(prefs_default.find("\"keys\":{}") + 9)},
        // enumerations
        ReadCase{"enum_name", theme, Via::text, R"("light")", R"(ok "light")"},
        ReadCase{"enum_one_key_object_text", theme, Via::text, R"({"dark":null})", R"(ok "dark")"},
        ReadCase{"enum_one_key_object_tree", theme, Via::tree, R"({"dark":null})", R"(ok "dark")"},
        ReadCase{"unknown_variant_three", theme, Via::text, R"("Dark")", "unknown variant `Dark`, expected one of `system`, `dark`, `light` at line 1 column 6"},
        ReadCase{"unknown_variant_two", pick, Via::tree, R"("both")", "unknown variant `both`, expected `video` or `audio`"},
        ReadCase{"unknown_variant_one", solo, Via::tree, R"("two")", "unknown variant `two`, expected `only`"},
        ReadCase{"enum_unit_value_tree", theme, Via::tree, R"({"dark":1})", "invalid type: integer `1`, expected unit"},
        ReadCase{"enum_unit_value_text", theme, Via::text, R"({"dark":1})", "invalid type: integer `1`, expected unit at line 1 column 9"},
        ReadCase{"enum_empty_map_tree", theme, Via::tree, "{}", "invalid value: map, expected map with a single key"},
        ReadCase{"enum_two_keys_tree", theme, Via::tree, R"({"dark":null,"light":null})", "invalid value: map, expected map with a single key"},
        ReadCase{"enum_number_tree", theme, Via::tree, "5", "invalid type: integer `5`, expected string or map"},
        ReadCase{"enum_number_text", theme, Via::text, "5", "expected value at line 1 column 1"},
        ReadCase{"enum_two_keys_text", theme, Via::text, R"({"dark":null,"light":null})", "expected value at line 1 column 21"},
        ReadCase{"enum_empty_map_text", theme, Via::text, "{}", "expected value at line 1 column 2"},
        // internally tagged
        ReadCase{"internal_tag_anywhere", shape, Via::text, R"({"radius":2,"x":[1],"kind":"circle"})", R"(ok {"kind":"circle","radius":2.0,"label":null})"},
        ReadCase{"internal_unit_ignores_keys", shape, Via::text, R"({"kind":"empty","radius":2})", R"(ok {"kind":"empty"})"},
        ReadCase{"internal_array_form", shape, Via::tree, R"(["circle",1.5,"r"])", R"(ok {"kind":"circle","radius":1.5,"label":"r"})"},
        ReadCase{"internal_missing_tag", shape, Via::text, R"({"radius":2})", "missing field `kind` at line 1 column 12"},
        ReadCase{"internal_empty_array", shape, Via::tree, "[]", "missing field `kind`"},
        ReadCase{"internal_tag_twice", shape, Via::text, R"({"kind":"empty","kind":"empty"})", "duplicate field `kind` at line 1 column 23"},
        ReadCase{"internal_tag_not_string", shape, Via::tree, R"({"kind":3})", "invalid type: integer `3`, expected variant identifier"},
        ReadCase{"internal_unknown_tag", shape, Via::tree, R"({"kind":"square"})", "unknown variant `square`, expected `empty` or `circle`"},
        ReadCase{"internal_unit_extra_elements", shape, Via::tree, R"(["empty",1,2])", "invalid length 2, expected 0 elements in sequence"},
        ReadCase{"internal_variant_short_array", shape, Via::tree, R"(["circle"])", "invalid length 0, expected struct variant Shape::Circle with 2 elements"},
        ReadCase{"internal_variant_missing_field", shape, Via::text, R"({"kind":"circle"})", "missing field `radius` at line 1 column 17"},
        ReadCase{"internal_variant_duplicate_key", shape, Via::text, R"({"radius":1,"kind":"circle","radius":2})", "duplicate field `radius` at line 1 column 39"},
        ReadCase{"internal_other_kind", shape, Via::tree, "true", "invalid type: boolean `true`, expected internally tagged enum Shape"},
        // adjacently tagged
        ReadCase{"adjacent_content_first", act, Via::text, R"({"value":"x","type":"command"})", R"(ok {"type":"command","value":"x"})"},
        ReadCase{"adjacent_unit_alone", act, Via::text, R"({"type":"sleep"})", R"(ok {"type":"sleep"})"},
        ReadCase{"adjacent_unit_with_null", act, Via::tree, R"({"type":"sleep","value":null})", R"(ok {"type":"sleep"})"},
        ReadCase{"adjacent_tag_as_object", act, Via::text, R"({"type":{"sleep":null},"extra":1})", R"(ok {"type":"sleep"})"},
        ReadCase{"adjacent_array_form", act, Via::text, R"(["max_height",1080])", R"(ok {"type":"max_height","value":1080})"},
        ReadCase{"adjacent_unit_value_not_null", act, Via::text, R"({"type":"sleep","value":1})", "invalid type: integer `1`, expected unit variant Action::Sleep at line 1 column 25"},
        ReadCase{"adjacent_missing_content", act, Via::tree, R"({"type":"command"})", "missing field `value`"},
        ReadCase{"adjacent_missing_tag", act, Via::text, R"({"value":null})", "missing field `type` at line 1 column 14"},
        ReadCase{"adjacent_tag_twice", act, Via::text, R"({"type":"none","type":"none"})", "duplicate field `type` at line 1 column 22"},
        ReadCase{"adjacent_content_twice", act, Via::text, R"({"value":"a","value":"b"})", "duplicate field `value` at line 1 column 21"},
        ReadCase{"adjacent_held_content_refused", act, Via::text, R"({"value":"x","type":"max_height"})", "invalid type: string \"x\", expected u32 at line 1 column 32"},
        ReadCase{"adjacent_record_content", act, Via::text, R"({"value":{"speed":2,"to":"x"},"type":"move"})", R"(ok {"type":"move","value":{"to":"x","speed":2}})"},
        ReadCase{"adjacent_record_content_not_a_record", act, Via::text, R"({"type":"move","value":1})", "invalid type: integer `1`, expected struct variant Action::Move at line 1 column 24"},
        ReadCase{"adjacent_record_content_short_array", act, Via::tree, R"({"type":"move","value":["x"]})", "invalid length 1, expected struct variant Action::Move with 2 elements"},
        ReadCase{"adjacent_array_empty", act, Via::tree, "[]", "invalid length 0, expected adjacently tagged enum Action"},
        ReadCase{"adjacent_array_one", act, Via::tree, R"(["none"])", "invalid length 1, expected adjacently tagged enum Action"},
        ReadCase{"adjacent_array_three_tree", act, Via::tree, R"(["none",null,1])", "invalid length 3, expected fewer elements in array"},
        ReadCase{"adjacent_other_kind", act, Via::tree, "1", "invalid type: integer `1`, expected adjacently tagged enum Action"},
        ReadCase{"adjacent_unknown_name", act, Via::tree, R"({"type":"reboot"})", "unknown variant `reboot`, expected one of `none`, `sleep`, `command`, `max_height`, `move`"}));

TEST(Enumeration, NamesBothWays) {
  EXPECT_EQ(enum_name(Theme::light), "light");
  EXPECT_EQ(enum_from_name<Theme>("system"), Theme::system);
  // Names are matched by exact case, and an unknown one gives no value rather than an error.
  EXPECT_EQ(enum_from_name<Theme>("System"), std::nullopt);
}

TEST(RecordNesting, SkippedValuesDoNotCountAgainstTheLimitButReadOnesDo) {
  // A million levels under an unknown key: skipping them must not use up the nesting limit, nor
  // the stack with one call per level.
  std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  EXPECT_EQ(read_outcome<Found>(R"({"junk":)" + deep + R"(,"url":"u","fileName":"f","referer":"r","depth":1})", Via::text).substr(0, 3), "ok ");
  // The record is level 1; "extra" (a generic value) holds 126 more: 127 read, one more refused.
  std::string ok = R"({"extra":)" + std::string(126, '[') + std::string(126, ']') + "}";
  EXPECT_EQ(read_outcome<Prefs>(ok, Via::text).substr(0, 3), "ok ");
  std::string over = R"({"extra":)" + std::string(127, '[') + std::string(127, ']') + "}";
  // The record and 127 brackets make 128 levels, one more than the limit.
  EXPECT_EQ(read_outcome<Prefs>(over, Via::text), "recursion limit exceeded at line 1 column 137");
}

// A skipped value follows the parser's number rule in full: text that parse refuses as a value
// tree is refused as a record too, so the two roads agree on every input.
TEST(RecordSkip, OutOfRangeNumberUnderUnknownKeyIsRefusedAsParseRefusesIt) {
  const std::string rest = R"(,"url":"u","fileName":"f","referer":"r","depth":1})";
  // The key and its colon take 8 columns and the number 13, so the error stands at the number's
  // last digit, column 21.
  EXPECT_EQ(read_outcome<Found>(R"({"junk":-1.0e+2866628)" + rest, Via::text), "number out of range at line 1 column 21");
  // Too small is not out of range: 1e-999 rounds to zero and is skipped like other values.
  EXPECT_EQ(read_outcome<Found>(R"({"junk":1e-999)" + rest, Via::text).substr(0, 3), "ok ");
}

TEST(RecordWrite, PrettyTextInFieldOrderAndTreeInKeyOrder) {
  Found f{"u", "f", std::nullopt, "m", "r", 3};
  EXPECT_EQ(*write_pretty_text(f),
            "{\n  \"url\": \"u\",\n  \"fileName\": \"f\",\n  \"size\": null,\n  \"mime\": \"m\",\n  \"referer\": \"r\",\n  \"depth\": 3\n}");
  // The tree orders its keys by bytes, so depth comes first here although it is the last field.
  EXPECT_EQ(to_text(*write_value(f)), R"({"depth":3,"fileName":"f","mime":"m","referer":"r","size":null,"url":"u"})");
}

// Both fields are absent in Sparse{}, yet only a is written as null; b is left out until it has a
// value. Reading {} gives the same record back, so leaving b out loses nothing.
TEST(RecordWrite, AbsentOptionalIsNullUnlessTheFieldIsLeftOut) {
  EXPECT_EQ(*write_text(Sparse{}), R"({"a":null})");
  EXPECT_EQ(*write_text(Sparse{"x", 3}), R"({"a":"x","b":3})");
  EXPECT_EQ(to_text(*write_value(Sparse{})), R"({"a":null})");
  EXPECT_EQ(*read_text<Sparse>("{}"), Sparse{});
}

TEST(RecordWrite, FloatsAtFieldWidthAndNonFiniteAsNull) {
  Prefs p;
  // JSON has no form for NaN or infinity. They become null and the write still succeeds, but null
  // is not a number to the reader, so such a record does not read back.
  p.volume = std::nanf("");
  p.ratio = INFINITY;
  auto text = *write_text(p);
  EXPECT_NE(text.find(R"("volume":null,"ratio":null)"), std::string::npos) << text;
  Prefs q;
  // The tree holds the 32-bit value widened to 64 bits, where the nearest float to 0.6 shows as
  // 0.6000000238418579. The text writer still knows the field's width and prints the short 0.6.
  EXPECT_NE(to_text(*write_value(q)).find(R"("volume":0.6000000238418579)"), std::string::npos);
  EXPECT_NE(write_text(q)->find(R"("volume":0.6,)"), std::string::npos);
}

TEST(RecordWrite, PathThatIsNotUtf8FailsTheWholeWrite) {
  Prefs p;
  // The byte 0xFF cannot occur in UTF-8, so the path has no JSON string form. Both text layouts
  // and the tree fail as a whole instead of leaving the field out or altering it.
  p.dir = std::filesystem::path("/tmp/\xff");
  for (auto r : {write_text(p), write_pretty_text(p)}) {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "path contains invalid UTF-8 characters");
  }
  EXPECT_FALSE(write_value(p).has_value());
}

TEST(RecordWrite, EveryRoadReadsBackWhatItWrote) {
  // Changes one field of several kinds: a number, a map filled out of key order, text with a tab,
  // quotes and a two-byte character, a generic array and an enumeration. The rest keep their
  // defaults, so those make the round trip too.
  Prefs p;
  p.connections = 3;
  p.keys = {{"b", "2"}, {"A", "1"}};
  p.note = "tab\there \"q\" \xC3\xA9";
  p.extra = Value(Array{Value(1), Value("x")});
  p.theme = Theme::light;
  for (Layout layout : {Layout::compact, Layout::pretty}) {
    auto back = read_text<Prefs>(*write_text(p, layout));
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, p);
  }
  auto tree = read_value<Prefs>(*write_value(p));
  ASSERT_TRUE(tree.has_value()) << tree.error().message();
  EXPECT_EQ(*tree, p);
  // The map is written in byte order, "A" before "b", whatever order it was filled in.
  EXPECT_NE(write_text(p)->find(R"("keys":{"A":"1","b":"2"})"), std::string::npos);
}

TEST(RecordRead, FailedReadLeavesNothingBehind) {
  // The name is read before 300 fails as a u8, but the result then holds only the error, so a
  // caller cannot get a half-changed record.
  auto r = read_text<Prefs>(R"({"name":"changed","connections":300})");
  EXPECT_FALSE(r.has_value());
  // One bad element fails the whole list, though the first was complete. Column 60 is the 1 given
  // as the second element's url.
  auto list = read_text<std::vector<Found>>(R"([{"url":"u","fileName":"f","referer":"r","depth":1},{"url":1}])");
  ASSERT_FALSE(list.has_value());
  EXPECT_EQ(list.error().message(), "invalid type: integer `1`, expected a string at line 1 column 60");
}

}  // namespace
}  // namespace nuvex::json::fixtures
