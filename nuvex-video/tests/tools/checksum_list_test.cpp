/*
 * Parses checksum list texts and compares the complete map from file name to digest, so a missing,
 * extra or wrong entry fails the row. A line counts only with a digest of exactly 64 hex digits
 * followed by a name; other lines are passed over without spoiling their neighbours. A name with a
 * slash or backslash is entered twice, whole and by its last part.
 */
#include "nuvex-video/tools/checksum_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvex::video::tools {
namespace {

// Parentheses are needed: braces would build a string of two characters instead of 64. Two
// different digests show which line an entry came from.
const std::string kA(64, 'a');
const std::string kB(64, 'b');
// Sixteen digits four times over, so the length is right and each hex letter is checked for
// lowering.
const std::string kUpper = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
const std::string kLowered = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

struct ListCase {
  const char* name;
  std::string text;
  ChecksumMap expected;
};

class ChecksumListCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(ChecksumListCases, ParsesToTheMap) { EXPECT_EQ(parse_checksum_list(GetParam().text), GetParam().expected); }

// Whole names overwrite, last parts only fill a gap. With a/x.zip then b/x.zip, "x.zip" keeps the
// first digest; with a/x.zip then a plain x.zip, the plain line replaces it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChecksumListCases,
    ::testing::Values(
        ListCase{"two_blanks", kA + "  yt-dlp_win.zip\n", {{"yt-dlp_win.zip", kA}}},
        ListCase{"binary_mark", kA + " *yt-dlp_win.zip", {{"yt-dlp_win.zip", kA}}},
        ListCase{"several_marks_and_blanks", kA + " \t** yt-dlp\t ", {{"yt-dlp", kA}}},
        ListCase{"slash_path", kA + "  build/bin/ffmpeg.zip", {{"build/bin/ffmpeg.zip", kA}, {"ffmpeg.zip", kA}}},
        ListCase{"backslash_path", kA + "  build\\bin\\ffmpeg.zip", {{"build\\bin\\ffmpeg.zip", kA}, {"ffmpeg.zip", kA}}},
        ListCase{"name_ending_in_a_slash", kA + "  dir/", {{"dir/", kA}, {"", kA}}},
        ListCase{"upper_case_digest_lowered", kUpper + "  x.zip", {{"x.zip", kLowered}}},
        ListCase{"digest_of_63", kA.substr(1) + "  x.zip", {}},
        ListCase{"digest_of_65", kA + "a  x.zip", {}},
        ListCase{"digest_with_g", "g" + kA.substr(1) + "  x.zip", {}},
        ListCase{"sha1_line", std::string(40, 'c') + "  x.zip", {}},
        ListCase{"crlf", kA + "  one.zip\r\n" + kB + "  two.zip\r\n", {{"one.zip", kA}, {"two.zip", kB}}},
        ListCase{"blanks_around", " \t" + kA + "  x.zip \t\r\n", {{"x.zip", kA}}},
        ListCase{"digest_alone", kA + "  \n" + kA + "\n", {}},
        ListCase{"comments_and_blank_lines", "# SHA-256\n\n   \n" + kA + "  x.zip", {{"x.zip", kA}}},
        ListCase{"second_line_wins", kA + "  x.zip\n" + kB + "  x.zip\n", {{"x.zip", kB}}},
        ListCase{"first_last_part_wins", kA + "  a/x.zip\n" + kB + "  b/x.zip\n",
                 {{"a/x.zip", kA}, {"b/x.zip", kB}, {"x.zip", kA}}},
        ListCase{"plain_name_after_path_keeps_the_path_digest", kA + "  a/x.zip\n" + kB + "  x.zip\n",
                 {{"a/x.zip", kA}, {"x.zip", kB}}},
        ListCase{"unicode_white_space_separates", kA + "\u3000x.zip", {{"x.zip", kA}}},
        ListCase{"empty_text", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::video::tools
