/*
 * Checks how a template and a video's data become a file name. Each table row is rendered twice:
 * once as a tidy stem, where missing fields disappear and the extension is dropped, and once as a
 * relative path, where they become NA and every component is made valid for Windows. The later
 * tests take the parts separately: cleaning one path component, deriving a stem from an id, and
 * rendering one field before its padding is collapsed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "nuvex-video/template/output_name.hpp"
#include "nuvex-video/template/path_component.hpp"
#include "nuvex-video/template/render_field.hpp"

namespace nuvex::video::templating {
namespace {

using records::VideoInfo;

// Just id and title are set, so any other field counts as missing until a row's change fills it.
VideoInfo my_video() {
  VideoInfo video;
  video.id = "abc";
  video.title = "My Video";
  return video;
}

struct NameCase {
  const char* label;
  std::string tmpl;
  // Runs on a fresh video before either rendering and must hold a callable, since calling an empty
  // std::function throws. Rows that change nothing pass no_change.
  std::function<void(VideoInfo&)> change;
  std::string ext;
  std::string stem;
  std::string path;
};

void no_change(VideoInfo&) {}

std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Must stay above kNameCases, whose rows copy it: globals in one source file are initialized from
// top to bottom. At 300 characters it exceeds the 180 a path component may have.
const std::string kLongTitle = repeat("x", 300);

const NameCase kNameCases[] = {
    {"default", "%(title)s [%(id)s].%(ext)s", no_change, "mp4", "My Video [abc]", "My Video [abc].mp4"},
    {"blank_template", "  ", no_change, "mp4", "My Video", "My Video [abc].mp4"},
    {"no_id", "%(title)s [%(id)s].%(ext)s", [](VideoInfo& v) { v.id.clear(); }, "mp4", "My Video", "My Video [NA].mp4"},
    {"blank_id", "%(title)s [%(id)s].%(ext)s", [](VideoInfo& v) { v.id = " \u00A0"; }, "mp4", "My Video",
     "My Video [NA].mp4"},
    {"uploader_missing", "%(uploader)s - %(title)s", no_change, "mp4", "My Video", "NA - My Video"},
    {"uploader", "%(uploader)s - %(title)s", [](VideoInfo& v) { v.uploader = "Ann"; }, "mp4", "Ann - My Video",
     "Ann - My Video"},
    {"channel_falls_back", "%(channel)s", [](VideoInfo& v) { v.uploader = "Ann"; }, "mp4", "Ann", "Ann"},
    {"blank_channel_missing", "%(channel)s|%(title)s",
     [](VideoInfo& v) {
       v.uploader = "Ann";
       // A blank channel counts as missing yet does not fall back to the uploader, unlike a
       // channel that was not set.
       v.channel = " ";
     },
     "mp4", "My Video", "NA｜My Video"},
    {"extractor_key", "%(extractor_key)s", [](VideoInfo& v) { v.extractor = "youtube"; }, "mp4", "youtube",
     "youtube"},
    {"date", "%(upload_date>%Y-%m-%d)s", [](VideoInfo& v) { v.upload_date = "20240131"; }, "mp4", "2024-01-31",
     "2024-01-31"},
    {"date_forms", "%(upload_date>%y %%%q%)s", [](VideoInfo& v) { v.upload_date = "20240131"; }, "mp4", "24 %%q%",
     "24 %%q%"},
    {"date_not_eight_digits", "%(upload_date>%Y-%m-%d)s", [](VideoInfo& v) { v.upload_date = "2024"; }, "mp4",
     "My Video", "NA"},
    {"date_falls_back", "%(upload_date>%Y,title)s", [](VideoInfo& v) { v.upload_date = "2024"; }, "mp4", "My Video",
     "My Video"},
    {"replacement", "%(title&Title: {})s", no_change, "mp4", "Title: My Video", "Title： My Video"},
    {"replacement_open_brace", "%(title&a{}b{c)s", no_change, "mp4", "aMy Videob{c", "aMy Videob{c"},
    {"default_text", "%(uploader|Unknown)05d", no_change, "mp4", "Unknown", "Unknown"},
    {"zero_padded", "%(duration)05d", [](VideoInfo& v) { v.duration = 83.7; }, "mp4", "00083", "00083"},
    {"negative_zero_padded", "%(title)06d", [](VideoInfo& v) { v.title = "-12.9"; }, "mp4", "00012", "-00012"},
    {"fixed_of_whole_seconds", "%(duration).2f", [](VideoInfo& v) { v.duration = 83.7; }, "mp4", "83.00", "83.00"},
    {"fixed_correctly_rounded", "%(title).2f", [](VideoInfo& v) { v.title = "2.675"; }, "mp4", "2.67", "2.67"},
    {"fixed_rounded", "%(title).1f", [](VideoInfo& v) { v.title = "0.25"; }, "mp4", "0.2", "0.2"},
    {"fixed_default_precision", "%(title)f", [](VideoInfo& v) { v.title = "1e3"; }, "mp4", "1000.000000",
     "1000.000000"},
    {"huge_precision_clamped", "%(duration).99999999f", [](VideoInfo& v) { v.duration = 1; }, "mp4",
     "1." + repeat("0", 65535), "1." + repeat("0", 178)},
    {"huge_width_clamped", "%(id)99999999999s", no_change, "mp4", "abc", "abc"},
    {"number_of_text", "%(title)d", no_change, "mp4", "My Video", "NA"},
    {"number_of_text_default", "%(title|none)d", no_change, "mp4", "none", "none"},
    {"number_clamped", "%(title)d", [](VideoInfo& v) { v.title = "1e30"; }, "mp4", "9223372036854775807",
     "9223372036854775807"},
    {"precision_cuts", "%(title).3s|", no_change, "mp4", "My |", "My ｜"},
    {"left_padding", "[%(title)-10s]", no_change, "mp4", "[My Video ]", "[My Video ]"},
    {"right_padding", "[%(id)8s]", no_change, "mp4", "[ abc]", "[ abc]"},
    {"percent_pair", "100%%", no_change, "mp4", "100%", "100%"},
    {"percent_alone", "50% %d", no_change, "mp4", "50% %d", "50% %d"},
    {"unclosed_field", "%(title", no_change, "mp4", "%(title", "%(title"},
    {"no_conversion", "%(title)", no_change, "mp4", "My Video", "My Video"},
    {"unknown_conversion_left_as_text", "%(title)05", no_change, "mp4", "My Video05", "My Video05"},
    {"empty_name", "%()s x", no_change, "mp4", "x", "NA x"},
    {"name_trimmed", "%( title )s", no_change, "mp4", "My Video", "My Video"},
    {"name_case", "%(Title)s [%(id)s]", no_change, "mp4", "[abc]", "NA [abc]"},
    {"playlist_index_padded", "%(playlist_index)s", [](VideoInfo& v) {
       v.playlist_index = 3;
       // The index is zero-padded to the digits of the last index: 12 has two, so 3 becomes 03.
       v.last_playlist_index = 12;
     },
     "mp4", "03", "03"},
    {"playlist_index_of_120", "%(playlist_index)s", [](VideoInfo& v) {
       v.playlist_index = 7;
       // Three digits in 120 turn 7 into 007.
       v.last_playlist_index = 120;
     },
     "mp4", "007", "007"},
    {"playlist_index_alone", "%(playlist_index)s", [](VideoInfo& v) { v.playlist_index = 3; }, "mp4", "3", "3"},
    {"folders", "%(uploader)s/%(title)s.%(ext)s", [](VideoInfo& v) { v.uploader = "Ann"; }, "mp4", "Ann/My Video",
     "Ann/My Video.mp4"},
    {"slash_in_title", "%(title)s.%(ext)s", [](VideoInfo& v) { v.title = "A/B\\C"; }, "mp4", "A⧸B⧹C", "A⧸B⧹C.mp4"},
    {"dot_dot_dropped", "../%(title)s.%(ext)s", no_change, "mp4", "../My Video", "My Video.mp4"},
    {"separator_inside_field", "%(up/loader)s", no_change, "mp4", "My Video", "%(up/loader)s"},
    {"separators_only", "/\\//", no_change, "webm", "/\\//", "abc.webm"},
    {"missing_in_brackets", "%(title)s (%(uploader)s) - %(id)s", no_change, "mp4", "My Video - abc",
     "My Video (NA) - abc"},
    {"leading_missing_strips", "%(uploader)s - %(artist)s - %(title)s", no_change, "mp4", "My Video",
     "NA - NA - My Video"},
    {"empty_brackets_removed", "%(title)s ([]) {x}", no_change, "mp4", "My Video {x}", "My Video ([]) {x}"},
    {"device_name", "con.%(ext)s", no_change, "mp4", "con", "_con.mp4"},
    {"long_title_keeps_extension", "%(title)s.%(ext)s", [](VideoInfo& v) { v.title = kLongTitle; }, "mp4", kLongTitle,
     repeat("x", 176) + ".mp4"},
    {"long_folder_cut", "%(title)s/a.%(ext)s", [](VideoInfo& v) { v.title = kLongTitle; }, "mp4", kLongTitle + "/a",
     repeat("x", 180) + "/a.mp4"},
    {"trim_dashes", "_- %(title)s -_", no_change, "mp4", "My Video", "_- My Video -_"},
    {"only_missing_gives_title", "%(uploader)s", no_change, "mp4", "My Video", "NA"},
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class OutputNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNameTest, GivesStemAndPath) {
  const NameCase& c = GetParam();
  VideoInfo video = my_video();
  c.change(video);
  // The stem drops missing fields along with brackets left empty and separators left at the ends,
  // so "%(title)s (%(uploader)s) - %(id)s" becomes "My Video - abc". If nothing remains, the title
  // is used. Trimming also takes a minus sign: -00012 becomes 00012. Length and device names are
  // not handled here, so "con" stays and the 300 characters remain.
  EXPECT_EQ(normalize_output_template(c.tmpl, video, c.ext), c.stem);
  // The path is split at the template's separators before fields are read, so "%(up/loader)s" is
  // two pieces of plain text, while slashes inside a value turn into lookalikes and create no
  // folder. A ".." component is dropped, and a template of separators alone falls back to id and
  // extension. Shortening spares the extension: 176 characters plus ".mp4" make 180.
  // generic_string gives forward slashes on every platform.
  EXPECT_EQ(render_output_path(c.tmpl, video, c.ext).generic_string(), c.path);
}

// Labels become test names, so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Templates, OutputNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct ComponentCase {
  std::string in;
  std::string out;
};

void PrintTo(const ComponentCase& c, std::ostream* out) { *out << c.in; }

class SanitizeComponentTest : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(SanitizeComponentTest, GivesWindowsName) { EXPECT_EQ(sanitize_path_component(GetParam().in), GetParam().out); }

// Device names are matched without case and with any extension, but COM and COM10 are ordinary
// names. The limit of 180 counts characters, not bytes, as the é row shows. Trailing dots and
// spaces are trimmed after the cut as well: 179 letters plus ". b" are cut to 180, which leaves a
// final dot, and that goes too. A name with nothing left becomes "_".
INSTANTIATE_TEST_SUITE_P(
    Names, SanitizeComponentTest,
    ::testing::Values(ComponentCase{"con.mp4", "_con.mp4"}, ComponentCase{"COM1", "_COM1"}, ComponentCase{"lpt9.x", "_lpt9.x"},
                      ComponentCase{"COM", "COM"}, ComponentCase{"COM10", "COM10"}, ComponentCase{"a:b?", "a：b？"},
                      ComponentCase{"\"*<>|", "＂＊＜＞｜"}, ComponentCase{"name. . ", "name"},
                      ComponentCase{"a\t\n  b\x7f", "a b"}, ComponentCase{"", "_"}, ComponentCase{"..", "_"},
                      ComponentCase{" . ", "_"}, ComponentCase{repeat("é", 200), repeat("é", 180)},
                      ComponentCase{repeat("a", 179) + ". b", repeat("a", 179)}));

struct StemCase {
  std::string id;
  std::string stem;
};

void PrintTo(const StemCase& c, std::ostream* out) { *out << c.id; }

class SafeIdStemTest : public ::testing::TestWithParam<StemCase> {};

TEST_P(SafeIdStemTest, GivesStem) {
  VideoInfo video;
  video.id = GetParam().id;
  EXPECT_EQ(safe_id_stem(video), GetParam().stem);
}

// Anything but ASCII letters, digits and dashes turns into one underscore per character, so é
// gives one although it takes two bytes in UTF-8. The result stops at 64 characters, and an empty
// id gives "video".
INSTANTIATE_TEST_SUITE_P(Ids, SafeIdStemTest,
                         ::testing::Values(StemCase{"Ab-9", "Ab-9"}, StemCase{"a/b c", "a_b_c"}, StemCase{"é1", "_1"},
                                           StemCase{repeat("z", 100), repeat("z", 64)}, StemCase{"", "video"},
                                           StemCase{"/:.", "___"}));

// Single fields keep their padding before a name collapses it.
TEST(RenderOutputTemplate, PadsAndCutsOneField) {
  const VideoInfo video = my_video();
  // Expects the text to start with a field: at throws when there is no piece, and std::get throws
  // when the first one is a literal.
  const auto one = [&](std::string_view text) {
    const std::vector<RenderedPiece> pieces = render_template_pieces(text, video, "mp4");
    return std::get<RenderedField>(pieces.at(0)).value;
  };
  EXPECT_EQ(one("%(title).3s"), "My ");
  // Eight characters in a width of 10 leave two spaces, on the right because of the dash.
  EXPECT_EQ(one("%(title)-10s"), "My Video  ");
  EXPECT_EQ(one("%(id)8s"), "     abc");
  // The zero flag has no effect on s, so the padding is still five spaces.
  EXPECT_EQ(one("%(id)08s"), "     abc");
  EXPECT_EQ(one("%(ext)s"), "mp4");
  // An empty name has no value at all, whereas an empty default in the last check is a value, the
  // empty string.
  EXPECT_EQ(one("%()s"), std::nullopt);
  EXPECT_EQ(one("%(uploader|)s"), "");
}

}  // namespace
}  // namespace nuvex::video::templating
