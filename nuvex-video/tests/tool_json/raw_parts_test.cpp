/*
 * Feeds small JSON texts to the deserializers of five raw records and compares the outcome as one
 * string per case. Each text is parsed to a json::Value, read into the record, written back to a
 * tree, stripped of nulls and printed, so a row shows which fields were read and in what form. A
 * refusal comes back through the same string as its message, which lets one table hold accepted
 * and refused inputs. Two tests outside the tables build a long list in a loop and check
 * non-finite numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-video/tool_json/raw_chapter.hpp"
#include "nuvex-video/tool_json/raw_format.hpp"
#include "nuvex-video/tool_json/raw_subtitle.hpp"
#include "nuvex-video/tool_json/raw_thumbnail.hpp"

namespace nuvex::video::tool_json {
namespace {

// Uses EXPECT rather than ASSERT because the ASSERT macros return void and cannot stand in a
// function with a result. A text that does not parse therefore marks the test failed and the row
// goes on with a default Value.
json::Value parsed(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : json::Value();
}

// "ok " and the record as the value road reads it, written back without its absent fields; or
// the refusal's message.
template <typename T>
std::string deserialized(std::string_view text) {
  auto r = T::deserialize(parsed(text));
  if (!r) return r.error().message();
  auto tree = json::write_value(*r);
  // Has no "ok " in front, so a failed write cannot match a row that expects an accepted record.
  if (!tree) return "write failed";
  // Nulls are dropped at the top level only. In headers_mixed the null entry "z" sits inside
  // http_headers, so its absence from the expected text comes from the reader and not from this
  // filter.
  json::Object kept;
  // Relies on the record being written as an object, since as_object() is dereferenced unchecked.
  // The tree is a local copy, so its values can be moved out.
  for (auto& [k, v] : *tree->as_object()) {
    if (!v.is_null()) kept.emplace(k, std::move(v));
  }
  // The keys come out in alphabetical order, whatever the input order: chapter_mixed_kinds gives
  // start_time first and expects end_time first. Expected texts must be written that way.
  return "ok " + json::to_text(json::Value(std::move(kept)));
}

struct PartCase {
  const char* name;
  // A plain function pointer, so rows for different record types fit in one table.
  std::string (*read)(std::string_view);
  std::string input;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PartCase. The suites below give no name generator and their tests are numbered, so this is what
// shows the row's name in a failure.
void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class PartTable : public ::testing::TestWithParam<PartCase> {};

TEST_P(PartTable, ReadsOrRefuses) {
  const auto& c = GetParam();
  EXPECT_EQ(c.read(c.input), c.expected);
}

// Each constant is a pointer to one instantiation of deserialized, short enough to use in the rows
// and callable like a function.
constexpr auto thumbnail = deserialized<RawThumbnail>;
constexpr auto chapter = deserialized<RawChapter>;
constexpr auto subtitle = deserialized<RawSubtitle>;
constexpr auto format = deserialized<RawFormat>;
// The same record is also read nested, under a format's downloader_options key; this constant
// reads it alone.
constexpr auto options = deserialized<RawDownloaderOptions>;

// Number fields take numbers and numeric text with blanks around it, so " 640 " gives 640.0, while
// "auto" leaves the field absent instead of refusing the record. Text fields turn numbers and
// flags into text, keep blanks, and are absent for lists and objects. A list is read by position:
// ["u"] fills url and leaves the rest absent, and a list that is too long is refused.
INSTANTIATE_TEST_SUITE_P(
    Parts, PartTable,
    ::testing::Values(
        PartCase{"chapter_mixed_kinds", chapter, R"({"start_time":"12.5","end_time":30,"title":7})",
                 R"(ok {"end_time":30.0,"start_time":12.5,"title":"7"})"},
        PartCase{"chapter_empty_title_present", chapter, R"({"title":""})", R"(ok {"title":""})"},
        PartCase{"chapter_list_of_four", chapter, "[1,2,3,4]", "invalid length 4, expected fewer elements in array"},
        PartCase{"chapter_null", chapter, "null", "invalid type: null, expected struct RawChapter"},
        PartCase{"thumbnail_width_word", thumbnail, R"({"width":"auto","url":"u"})", R"(ok {"url":"u"})"},
        PartCase{"thumbnail_width_spaced", thumbnail, R"({"width":" 640 "})", R"(ok {"width":640.0})"},
        PartCase{"thumbnail_other_keys", thumbnail, R"({"id":"1","resolution":"1x1","preference":-5})", R"(ok {"preference":-5.0})"},
        PartCase{"thumbnail_list_of_one", thumbnail, R"(["u"])", R"(ok {"url":"u"})"},
        PartCase{"thumbnail_empty_list", thumbnail, "[]", "ok {}"},
        PartCase{"thumbnail_list_of_five", thumbnail, R"(["u",1,2,3,4])", "invalid length 5, expected fewer elements in array"},
        PartCase{"thumbnail_text", thumbnail, R"("u")", "invalid type: string \"u\", expected struct RawThumbnail"},
        PartCase{"subtitle_converted_texts", subtitle, R"({"url":12,"name":1.0,"protocol":true})",
                 R"(ok {"name":"1.0","protocol":"true","url":"12"})"},
        PartCase{"subtitle_ext_null", subtitle, R"({"ext":null})", "ok {}"},
        PartCase{"subtitle_ext_list", subtitle, R"({"ext":["vtt"]})", "ok {}"},
        PartCase{"subtitle_ext_object", subtitle, R"({"ext":{}})", "ok {}"},
        PartCase{"subtitle_ext_blanks_kept", subtitle, R"({"ext":" vtt "})", R"(ok {"ext":" vtt "})"},
        PartCase{"subtitle_flag", subtitle, "true", "invalid type: boolean `true`, expected struct RawSubtitle"}));

// http_headers is written even when nothing was given, so each accepted format row contains it.
// Its entries are filtered one by one: text stays, 5 becomes "5", and flags, nulls and lists are
// dropped. has_drm takes "yes" but not "YES" or "1", and the number 2 counts as true. fragments
// keeps a non-null value as it came, so 3 stays 3 and not 3.0. A wrong kind under
// downloader_options refuses the whole format, unlike a wrong kind under width.
INSTANTIATE_TEST_SUITE_P(
    Formats, PartTable,
    ::testing::Values(
        PartCase{"empty_object", format, "{}", R"(ok {"http_headers":{}})"},
        PartCase{"empty_list", format, "[]", R"(ok {"http_headers":{}})"},
        PartCase{"width_number", format, R"({"width":640})", R"(ok {"http_headers":{},"width":640.0})"},
        PartCase{"width_text", format, R"({"width":"640"})", R"(ok {"http_headers":{},"width":640.0})"},
        PartCase{"width_spaced_text", format, R"({"width":" 640 "})", R"(ok {"http_headers":{},"width":640.0})"},
        PartCase{"width_with_unit", format, R"({"width":"640px"})", R"(ok {"http_headers":{}})"},
        PartCase{"width_flag", format, R"({"width":true})", R"(ok {"http_headers":{}})"},
        PartCase{"width_list", format, R"({"width":[640]})", R"(ok {"http_headers":{}})"},
        PartCase{"filesize_exponent_text", format, R"({"filesize":"2.5e2"})", R"(ok {"filesize":250.0,"http_headers":{}})"},
        PartCase{"tbr_empty_text", format, R"({"tbr":""})", R"(ok {"http_headers":{}})"},
        PartCase{"format_id_integer", format, R"({"format_id":137})", R"(ok {"format_id":"137","http_headers":{}})"},
        PartCase{"format_id_float", format, R"({"format_id":1.5})", R"(ok {"format_id":"1.5","http_headers":{}})"},
        PartCase{"format_id_false", format, R"({"format_id":false})", R"(ok {"format_id":"false","http_headers":{}})"},
        PartCase{"format_id_empty", format, R"({"format_id":""})", R"(ok {"format_id":"","http_headers":{}})"},
        PartCase{"format_id_object", format, R"({"format_id":{}})", R"(ok {"http_headers":{}})"},
        PartCase{"has_drm_yes", format, R"({"has_drm":"yes"})", R"(ok {"has_drm":true,"http_headers":{}})"},
        PartCase{"has_drm_upper", format, R"({"has_drm":"YES"})", R"(ok {"http_headers":{}})"},
        PartCase{"has_drm_one_text", format, R"({"has_drm":"1"})", R"(ok {"http_headers":{}})"},
        PartCase{"has_drm_zero", format, R"({"has_drm":0})", R"(ok {"has_drm":false,"http_headers":{}})"},
        PartCase{"has_drm_two", format, R"({"has_drm":2})", R"(ok {"has_drm":true,"http_headers":{}})"},
        PartCase{"has_drm_null", format, R"({"has_drm":null})", R"(ok {"http_headers":{}})"},
        PartCase{"headers_mixed", format, R"({"http_headers":{"a":"t","n":5,"b":true,"z":null,"l":[1]}})",
                 R"(ok {"http_headers":{"a":"t","n":"5"}})"},
        PartCase{"headers_text", format, R"({"http_headers":"x"})", R"(ok {"http_headers":{}})"},
        PartCase{"fragments_empty_list", format, R"({"fragments":[]})", R"(ok {"fragments":[],"http_headers":{}})"},
        PartCase{"fragments_null", format, R"({"fragments":null})", R"(ok {"http_headers":{}})"},
        PartCase{"fragments_number", format, R"({"fragments":3})", R"(ok {"fragments":3,"http_headers":{}})"},
        PartCase{"fragments_kept_whole", format, R"({"fragments":[{"path":"a","duration":2}]})",
                 R"(ok {"fragments":[{"duration":2,"path":"a"}],"http_headers":{}})"},
        PartCase{"ext_twice_keeps_later", format, R"({"ext":"a","ext":"b"})", R"(ok {"ext":"b","http_headers":{}})"},
        PartCase{"keys_by_case", format, R"({"Format_id":"x","FPS":30})", R"(ok {"http_headers":{}})"},
        PartCase{"list_of_three", format, R"(["137","mp4","avc1"])", R"(ok {"ext":"mp4","format_id":"137","http_headers":{},"vcodec":"avc1"})"},
        PartCase{"text", format, R"("137")", "invalid type: string \"137\", expected struct RawFormat"},
        PartCase{"null", format, "null", "invalid type: null, expected struct RawFormat"},
        PartCase{"options_number", format, R"({"downloader_options":512})", "invalid type: integer `512`, expected struct RawDownloaderOptions"},
        PartCase{"options_text", format, R"({"downloader_options":"512"})", "invalid type: string \"512\", expected struct RawDownloaderOptions"},
        PartCase{"options_list_of_two", format, R"({"downloader_options":[1,2]})", "invalid length 2, expected fewer elements in array"},
        PartCase{"options_alone_list_of_one", options, "[512]", R"(ok {"http_chunk_size":512.0})"},
        PartCase{"options_alone_empty", options, "[]", "ok {}"}));

TEST(RawFormatList, ThirtyOneElementsReadThirtyTwoAreRefused) {
  // The bracket stays open so that both expectations can extend the same 31 elements: "]" closes
  // it at 31, ",null]" makes it 32. Null elements leave their fields absent, which keeps the
  // accepted result as short as that of an empty list.
  std::string list = "[";
  for (int i = 0; i < 31; ++i) list += i == 0 ? "null" : ",null";
  EXPECT_EQ(format(list + "]"), R"(ok {"http_headers":{}})");
  EXPECT_EQ(format(list + ",null]"), "invalid length 32, expected fewer elements in array");
}

// NaN is unequal to itself, so the value needs isnan instead of a comparison.
TEST(RawThumbnailRead, NanTextReadsAsNotANumber) {
  auto r = RawThumbnail::deserialize(parsed(R"({"height":"nan","width":"-Infinity"})"));
  ASSERT_TRUE(r.has_value());
  // Stops the test before the dereference below, which would be undefined on an empty optional.
  ASSERT_TRUE(r->height.has_value());
  EXPECT_TRUE(std::isnan(*r->height));
  // An empty optional is unequal to every number, so this line also proves that width is present.
  EXPECT_EQ(r->width, -INFINITY);
}

}  // namespace
}  // namespace nuvex::video::tool_json
