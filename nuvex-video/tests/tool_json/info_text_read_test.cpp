/*
 * Pins down which texts the record reader accepts, the exact message and column when it refuses
 * one, and how nested entries are filtered. The table cases pass through outcome, which reduces a
 * read to "ok" or its message, while the separate tests look inside the record. Helpers build the
 * long inputs, so that the cases can sit right at the nesting and element limits. Several tests
 * compare the text reader with the functions that take a parsed tree, since both have to follow
 * the same rules.
 */
#include <gtest/gtest.h>

#include <string>

#include "info_outcome.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"

namespace nuvex::video::tool_json {
namespace {

// `n` nested lists: "[[...]]".
std::string lists(std::size_t n) { return std::string(n, '[') + std::string(n, ']'); }

// A record whose `entries` hold one entry, which holds one, and so on, `depth` entries in all;
// the innermost gets `innermost` as its members.
std::string entry_chain(std::size_t depth, std::string_view innermost) {
  // With depth 1 and the member "id":"x" the result is {"id":"0","entries":[{"id":"x"}]}. Each
  // step adds two levels, an object and a list, and the innermost object adds one more: a depth of
  // 63 makes 2 * 63 + 1 = 127 levels.
  std::string open, close;
  for (std::size_t i = 0; i < depth; ++i) {
    open += R"({"id":")" + std::to_string(i) + R"(","entries":[)";
    close += "]}";
  }
  return open + "{" + std::string(innermost) + "}" + close + "";
}

// The whole read, as "ok" or the error's message.
std::string outcome(std::string_view text) {
  auto r = info_record_from_text(text);
  return r ? "ok" : r.error().message();
}

// `nulls` nulls in a list.
std::string null_list(std::size_t nulls) {
  std::string s = "[";
  for (std::size_t i = 0; i < nulls; ++i) s += i == 0 ? "null" : ",null";
  return s + "]";
}

// The input is an owned string because many cases are built from temporaries that are gone by the
// time the test runs.
struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of TextCase. It keeps
// the huge inputs out of the test output.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class InfoTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(InfoTextTable, ReadsOrFailsWithTheReadersMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(outcome(c.input), c.expected);
}

// The columns are part of the contract. For 38 nulls, the bracket, 37 nulls and 36 commas fill 185
// columns and one more comma takes 186, so the unexpected element starts at 187. A repeated known
// key fails even if its first value was null or of the wrong kind. Levels are counted from the
// outer object: 127 lists under description make 128, one too many. An unknown key inside an entry
// counts towards that limit too, unlike one at the top level.
INSTANTIATE_TEST_SUITE_P(
    Failures, InfoTextTable,
    ::testing::Values(
        TextCase{"empty_text", "", "EOF while parsing a value at line 1 column 0"},
        TextCase{"white_space_only", " \n ", "EOF while parsing a value at line 2 column 1"},
        TextCase{"quoted_text", R"("abc")", "invalid type: string \"abc\", expected struct RawInfo at line 1 column 5"},
        TextCase{"number", "5", "invalid type: integer `5`, expected struct RawInfo at line 1 column 1"},
        TextCase{"null", "null", "invalid type: null, expected struct RawInfo at line 1 column 4"},
        TextCase{"no_value", "x", "expected value at line 1 column 1"},
        TextCase{"id_twice", R"({"id":"a","id":"a"})", "duplicate field `id` at line 1 column 15"},
        TextCase{"id_twice_first_null", R"({"id":null,"id":"x"})", "duplicate field `id` at line 1 column 16"},
        TextCase{"id_twice_first_wrong_kind", R"({"id":[1],"id":"x"})", "duplicate field `id` at line 1 column 15"},
        TextCase{"second_record", "{} {}", "trailing characters at line 1 column 4"},
        TextCase{"thirty_eight_elements", null_list(38), "trailing characters at line 1 column 187"},
        TextCase{"trailing_comma_in_list", R"(["video","abc",])", "trailing comma at line 1 column 16"},
        TextCase{"unquoted_key", "{id:1}", "key must be a string at line 1 column 2"},
        TextCase{"bad_escape_in_a_field", R"({"description":"a\x"})", "invalid escape at line 1 column 19"},
        TextCase{"number_beyond_a_float", R"({"duration":1e999})", "number out of range at line 1 column 17"},
        TextCase{"bad_json_under_an_unknown_key", R"({"zzz":[1,]})", "trailing comma at line 1 column 11"},
        TextCase{"text_ends_in_a_skipped_list", R"({"zzz":[)", "EOF while parsing a list at line 1 column 8"},
        TextCase{"text_ends_in_a_field_list", R"({"formats":[)", "EOF while parsing a list at line 1 column 12"},
        TextCase{"description_127_levels", R"({"description":)" + lists(127) + "}", "recursion limit exceeded at line 1 column 143"},
        TextCase{"unknown_key_200_levels_in_an_entry", R"({"entries":[{"extra":)" + lists(200) + "}]}",
                 "recursion limit exceeded at line 1 column 147"},
        TextCase{"chain_of_63_and_an_empty_list", entry_chain(63, R"("entries":[])"), "recursion limit exceeded at line 1 column 1389"}));

// These are the near sides of the limits above: 37 elements, 126 lists plus the outer object, and
// a chain of 127 levels. An unknown key at the top level is skipped, so it may be repeated and may
// nest 200 levels deep.
INSTANTIATE_TEST_SUITE_P(
    Accepted, InfoTextTable,
    ::testing::Values(TextCase{"empty_object", "{}", "ok"}, TextCase{"empty_list", "[]", "ok"},
                      TextCase{"white_space_around", " \t\r\n{}\n ", "ok"},
                      TextCase{"thirty_seven_elements", null_list(37), "ok"},
                      TextCase{"unknown_key_repeated", R"({"x":1,"x":2})", "ok"},
                      TextCase{"description_126_levels", R"({"description":)" + lists(126) + "}", "ok"},
                      TextCase{"unknown_key_200_levels", R"({"extra":)" + lists(200) + "}", "ok"},
                      TextCase{"chain_of_63", entry_chain(63, ""), "ok"}));

TEST(InfoText, SkipsAMillionLevelsUnderAnUnknownKey) {
  // The title comes after the deep value, so finding it shows that reading resumed at the right
  // place. A reader that recursed once per level would be likely to run out of stack here.
  const std::string deep = R"({"id":"a","extra":)" + lists(1'000'000) + R"(,"title":"t"})";
  auto r = info_record_from_text(deep);
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(r->id, "a");
  EXPECT_EQ(r->title, "t");
}

TEST(InfoText, ListFormFillsFieldsInOrder) {
  auto r = info_record_from_text(R"(["video","abc"])");
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(r->type, "video");
  EXPECT_EQ(r->id, "abc");
  // Comparing with a whole record shows that the fields beyond the two elements keep their
  // defaults.
  RawInfo expected;
  expected.type = "video";
  expected.id = "abc";
  EXPECT_EQ(*r, expected);
  // A result equals a plain record only if it holds a value, so these lines check success as well.
  EXPECT_EQ(info_record_from_text("[]"), RawInfo{});
  EXPECT_EQ(info_record_from_text("{}"), RawInfo{});
}

TEST(InfoText, ChainOf63EntriesNestsEveryLevel) {
  auto r = info_record_from_text(entry_chain(63, R"("id":"inner")"));
  ASSERT_TRUE(r.has_value()) << r.error().message();
  // The pointer walks down inside the result without copying; it is valid only as long as r is
  // left alone.
  const RawInfo* at = &*r;
  for (int i = 0; i < 63; ++i) {
    ASSERT_EQ(at->entries.size(), 1u) << "level " << i;
    at = &at->entries[0];
  }
  EXPECT_EQ(at->id, "inner");
}

TEST(InfoEntries, KeepsObjectsInOrderAndDropsTheRest) {
  auto r = info_record_from_text(R"({"entries":[null,1,"x",true,[],["a","b"],{},{"id":"b"}]})");
  ASSERT_TRUE(r.has_value()) << r.error().message();
  // Eight elements go in, and only the two objects stay. Lists are dropped as well, although the
  // top-level record may be given as a list.
  ASSERT_EQ(r->entries.size(), 2u);
  EXPECT_EQ(r->entries[0], RawInfo{});
  EXPECT_EQ(r->entries[1].id, "b");
}

TEST(InfoEntries, ValueFormsOfTheListRulesAgreeWithTheReader) {
  auto tree = json::parse(R"([null,1,"x",true,[],["a","b"],{},{"id":"b","formats":[5,{"format_id":"f"},"g"]}])");
  ASSERT_TRUE(tree.has_value());
  auto entries = entry_list(std::move(*tree));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], RawInfo{});
  EXPECT_EQ(entries[1].id, "b");
  ASSERT_EQ(entries[1].formats.size(), 1u);
  auto formats = json::parse(R"([{"format_id":"a"},5,{"format_id":"b"}])");
  ASSERT_TRUE(formats.has_value());
  EXPECT_EQ(record_list<RawFormat>(std::move(*formats)).size(), 2u);
  // An object in place of the list gives an empty result, not an error.
  EXPECT_TRUE(entry_list(json::Value(json::Object{})).empty());
  EXPECT_TRUE(record_list<RawFormat>(json::Value(json::Object{})).empty());
}

TEST(InfoEntries, RepeatedKeyInAnEntryKeepsTheLaterValue) {
  auto r = info_record_from_text(R"({"entries":[{"id":"a","id":"b","Id":"c","Entries":[{}]}]})");
  ASSERT_TRUE(r.has_value()) << r.error().message();
  ASSERT_EQ(r->entries.size(), 1u);
  // Inside an entry a repeated key is no error and the later "b" wins, while the same repetition
  // at the top level fails. "Id" and "Entries" differ in case from the known keys and are ignored.
  EXPECT_EQ(r->entries[0].id, "b");
  EXPECT_TRUE(r->entries[0].entries.empty());
}

TEST(InfoEntries, AnEntryReadsItsMembersAsTheTopLevelDoes) {
  // One member text serves both reads, so any difference can only come from the nesting. It mixes
  // values that are converted, such as "12.5" to 12.5 and 7 to "7", with ones that are dropped,
  // such as the 5 among the formats.
  const std::string members = R"("duration":"12.5","id":7,"is_live":"yes","formats":[5,{"format_id":"f"}],"thumbnails":"t")";
  auto top = info_record_from_text("{" + members + "}");
  auto nested = info_record_from_text(R"({"entries":[{)" + members + "}]}");
  ASSERT_TRUE(top.has_value() && nested.has_value());
  ASSERT_EQ(nested->entries.size(), 1u);
  const RawInfo& entry = nested->entries[0];
  EXPECT_EQ(entry, *top);
  EXPECT_EQ(entry.duration, 12.5);
  EXPECT_EQ(entry.id, "7");
  EXPECT_EQ(entry.is_live, true);
  ASSERT_EQ(entry.formats.size(), 1u);
  EXPECT_EQ(entry.formats[0].format_id, "f");
  EXPECT_TRUE(entry.thumbnails.empty());
}

TEST(InfoEntries, EntriesOfOtherKindsGiveNone) {
  // A wrong kind under entries empties only that field; the read itself succeeds.
  for (const char* v : {"null", R"({"id":"a"})", R"("x")", "3"}) {
    auto r = info_record_from_text(std::string(R"({"entries":)") + v + "}");
    ASSERT_TRUE(r.has_value()) << v;
    EXPECT_TRUE(r->entries.empty()) << v;
  }
}

TEST(InfoValue, ReadsATreeAsTheTextReaderDoes) {
  const std::string text = R"({"id":5,"title":"t","duration":"3","subtitles":{"en":[{"url":"u"}]},"formats":[{"format_id":1}],)"
                           R"("entries":[{"id":"e"}],"zzz":[[1]]})";
  auto tree = json::parse(text);
  ASSERT_TRUE(tree.has_value());
  auto from_text = info_record_from_text(text);
  ASSERT_TRUE(from_text.has_value());
  EXPECT_EQ(info_record_from_value(std::move(*tree)), *from_text);
  // The tree form gives a default record for a value that is not an object, where the text form
  // reports an invalid type for a quoted string.
  EXPECT_EQ(info_record_from_value(json::Value("x")), RawInfo{});
}

}  // namespace
}  // namespace nuvex::video::tool_json
