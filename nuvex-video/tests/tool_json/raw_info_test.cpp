/*
 * Checks member by member how a record reads values of expected and unexpected kinds. A case names
 * an input, a member and the text expected when that member is written back; the table test runs
 * it once straight from the text and once through a parsed tree, so a rule changed on only one
 * road fails. The comparison goes through info_field, which leaves out nulls and empty record
 * lists inside nested values. The later suites use small builders for formats given as objects and
 * as lists.
 */
#include <gtest/gtest.h>

#include <string>

#include "info_outcome.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"

namespace nuvex::video::tool_json {
namespace {

using test::info_field;
using test::info_text;
using test::Road;

// One member of the record, given in a text and read back, on both roads.
struct FieldCase {
  const char* name;
  std::string input;
  std::string key;
  std::string expected;
};

// Without this GoogleTest would print the raw members of a failing case; it is found through the
// namespace of FieldCase.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class InfoFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(InfoFieldTable, ReadsTheSameOnBothRoads) {
  const auto& c = GetParam();
  // The trailing word tells which road failed, since the expected value is the same for both.
  EXPECT_EQ(info_field(c.input, c.key, Road::text), c.expected) << "text";
  EXPECT_EQ(info_field(c.input, c.key, Road::tree), c.expected) << "tree";
}

// The two tracks differ in both members, so a swapped or lost element shows in the expected text.
const std::string sub_a = R"({"ext":"vtt","url":"a"})";
const std::string sub_b = R"({"ext":"srt","url":"b"})";

// "ok null" means the read succeeded and the field is absent, which is how a scalar of an unusable
// kind ends up. Lists and maps become empty instead. A language whose value is not a list keeps
// its key with an empty list, as "en" does in subtitles_text_and_list. In chapters_mixed, {} gives
// a chapter without members and [1,2] fills start_time and end_time by position, while four
// elements are too many and drop the chapter. Entries take no list form, so ["x"] is dropped
// there.
INSTANTIATE_TEST_SUITE_P(
    Fields, InfoFieldTable,
    ::testing::Values(
        FieldCase{"duration_text", R"({"duration":"12.5"})", "duration", "ok 12.5"},
        FieldCase{"duration_spaced_text", R"({"duration":" 7 "})", "duration", "ok 7.0"},
        FieldCase{"duration_word", R"({"duration":"abc"})", "duration", "ok null"},
        FieldCase{"duration_flag", R"({"duration":true})", "duration", "ok null"},
        FieldCase{"duration_integer", R"({"duration":90})", "duration", "ok 90.0"},
        FieldCase{"playlist_index_text", R"({"playlist_index":"3"})", "playlist_index", "ok 3.0"},
        FieldCase{"id_integer", R"({"id":123})", "id", R"(ok "123")"},
        FieldCase{"id_float", R"({"id":1.0})", "id", R"(ok "1.0")"},
        FieldCase{"id_flag", R"({"id":true})", "id", R"(ok "true")"},
        FieldCase{"id_list", R"({"id":[1]})", "id", "ok null"},
        FieldCase{"id_null", R"({"id":null})", "id", "ok null"},
        FieldCase{"id_empty", R"({"id":""})", "id", R"(ok "")"},
        FieldCase{"id_other_case_skipped", R"({"Id":"x"})", "id", "ok null"},
        FieldCase{"type_key", R"({"_type":"playlist"})", "_type", R"(ok "playlist")"},
        FieldCase{"is_live_yes", R"({"is_live":"yes"})", "is_live", "ok true"},
        FieldCase{"is_live_upper", R"({"is_live":"YES"})", "is_live", "ok null"},
        FieldCase{"is_live_one_text", R"({"is_live":"1"})", "is_live", "ok null"},
        FieldCase{"is_live_on", R"({"is_live":"on"})", "is_live", "ok null"},
        FieldCase{"is_live_zero", R"({"is_live":0})", "is_live", "ok false"},
        FieldCase{"is_live_two", R"({"is_live":2})", "is_live", "ok true"},
        FieldCase{"is_live_null", R"({"is_live":null})", "is_live", "ok null"},
        FieldCase{"artists_mixed", R"({"artists":["a",1,null,"b"]})", "artists", R"(ok ["a","b"])"},
        FieldCase{"artists_single_text", R"({"artists":"a"})", "artists", "ok []"},
        FieldCase{"formats_number_between", R"({"formats":[{"format_id":"a","http_headers":{}},5,{"format_id":"b","http_headers":{}}]})", "formats",
                  R"(ok [{"format_id":"a","http_headers":{}},{"format_id":"b","http_headers":{}}])"},
        FieldCase{"formats_object", R"({"formats":{"format_id":"a","http_headers":{}}})", "formats", "ok []"},
        FieldCase{"entries_list_element_dropped", R"({"entries":[["x"],{"id":"b"}]})", "entries", R"(ok [{"automatic_captions":{},"http_headers":{},"id":"b","subtitles":{}}])"},
        FieldCase{"entries_not_a_list", R"({"entries":{"id":"b"}})", "entries", "ok []"},
        FieldCase{"subtitles_text_and_list", R"({"subtitles":{"en":"x","de":[)" + sub_a + "," + sub_b + "]}}", "subtitles",
                  R"(ok {"de":[{"ext":"vtt","url":"a"},{"ext":"srt","url":"b"}],"en":[]})"},
        FieldCase{"subtitles_list", R"({"subtitles":[)" + sub_a + "]}", "subtitles", "ok {}"},
        FieldCase{"captions_keep_languages", R"({"automatic_captions":{"en":[)" + sub_a + R"(,1],"de":"x","fr":[]}})",
                  "automatic_captions", R"(ok {"de":[],"en":[{"ext":"vtt","url":"a"}],"fr":[]})"},
        FieldCase{"http_headers_mixed", R"({"http_headers":{"a":"t","b":5,"c":true,"d":null}})", "http_headers",
                  R"(ok {"a":"t","b":"5"})"},
        FieldCase{"chapters_mixed", R"({"chapters":[{},null,"t",3,[1,2],[1,2,3,4]]})", "chapters",
                  R"(ok [{},{"end_time":2.0,"start_time":1.0}])"},
        FieldCase{"thumbnails_text", R"({"thumbnails":"t"})", "thumbnails", "ok []"}));

// `formats` of one element, whose member is `member`: what the list keeps of it.
std::string one_format(std::string_view member) {
  // The member is placed last, after a comma, so it must be one complete key and value and must
  // not be empty.
  return R"({"formats":[{"format_id":"f","http_headers":{},)" + std::string(member) + "}]}";
}

// The options may be an object, a list of at most one element, or null. [512] fills
// http_chunk_size by position, and the text "512" is converted to 512.0. Null leaves the options
// absent, whereas {}, [] and unknown keys give options that are present but empty. A bare number,
// text or flag, or a list of two, is not merely ignored: it removes the whole format. The last
// case shows that its neighbours "a" and "c" stay.
INSTANTIATE_TEST_SUITE_P(
    DownloaderOptions, InfoFieldTable,
    ::testing::Values(
        FieldCase{"chunk_number", one_format(R"("downloader_options":{"http_chunk_size":512})"), "formats",
                  R"(ok [{"downloader_options":{"http_chunk_size":512.0},"format_id":"f","http_headers":{}}])"},
        FieldCase{"chunk_text", one_format(R"("downloader_options":{"http_chunk_size":"512"})"), "formats",
                  R"(ok [{"downloader_options":{"http_chunk_size":512.0},"format_id":"f","http_headers":{}}])"},
        FieldCase{"empty_object", one_format(R"("downloader_options":{})"), "formats",
                  R"(ok [{"downloader_options":{},"format_id":"f","http_headers":{}}])"},
        FieldCase{"other_keys_only", one_format(R"("downloader_options":{"x":1})"), "formats",
                  R"(ok [{"downloader_options":{},"format_id":"f","http_headers":{}}])"},
        FieldCase{"empty_list", one_format(R"("downloader_options":[])"), "formats",
                  R"(ok [{"downloader_options":{},"format_id":"f","http_headers":{}}])"},
        FieldCase{"list_of_one", one_format(R"("downloader_options":[512])"), "formats",
                  R"(ok [{"downloader_options":{"http_chunk_size":512.0},"format_id":"f","http_headers":{}}])"},
        FieldCase{"null", one_format(R"("downloader_options":null)"), "formats",
                  R"(ok [{"format_id":"f","http_headers":{}}])"},
        FieldCase{"number_refuses_format", one_format(R"("downloader_options":512)"), "formats", "ok []"},
        FieldCase{"text_refuses_format", one_format(R"("downloader_options":"512")"), "formats", "ok []"},
        FieldCase{"small_number_refuses_format", one_format(R"("downloader_options":3)"), "formats", "ok []"},
        FieldCase{"flag_refuses_format", one_format(R"("downloader_options":true)"), "formats", "ok []"},
        FieldCase{"list_of_two_refuses_format", one_format(R"("downloader_options":[1,2])"), "formats", "ok []"},
        FieldCase{"refusal_drops_only_that_format",
                  R"({"formats":[{"format_id":"a","http_headers":{}},{"format_id":"b","http_headers":{},"downloader_options":3},{"format_id":"c","http_headers":{}}]})", "formats",
                  R"(ok [{"format_id":"a","http_headers":{}},{"format_id":"c","http_headers":{}}])"}));

// The 31 members of a format as a list: three texts, then nulls.
std::string format_list(std::size_t n) {
  // The three texts are present whatever n is, so an n below 3 still gives three elements. For n =
  // 31 the loop adds 28 nulls.
  std::string s = R"(["137","mp4","avc1")";
  for (std::size_t i = 3; i < n; ++i) s += ",null";
  return s + "]";
}

// List elements fill a format by position, and members past the end stay absent: three elements
// and 31 with trailing nulls give the same result. With 32 the format is dropped but the record is
// still read, whereas a top-level list that is too long fails the whole read. An empty list counts
// as a format with nothing set; its http_headers still appears, because empty maps are written.
INSTANTIATE_TEST_SUITE_P(
    FormatLists, InfoFieldTable,
    ::testing::Values(FieldCase{"three_elements", R"({"formats":[)" + format_list(3) + "]}", "formats",
                                R"(ok [{"ext":"mp4","format_id":"137","http_headers":{},"vcodec":"avc1"}])"},
                      FieldCase{"thirty_one_elements", R"({"formats":[)" + format_list(31) + "]}", "formats",
                                R"(ok [{"ext":"mp4","format_id":"137","http_headers":{},"vcodec":"avc1"}])"},
                      FieldCase{"thirty_two_elements_refused", R"({"formats":[)" + format_list(32) + "]}", "formats", "ok []"},
                      FieldCase{"empty_list_is_a_format", R"({"formats":[[]]})", "formats", R"(ok [{"http_headers":{}}])"}));

}  // namespace
}  // namespace nuvex::video::tool_json
