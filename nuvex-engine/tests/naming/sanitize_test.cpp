/*
 * Checks the cleaning that turns a name from outside into a single usable path component. The
 * table test compares sanitize_file_name with an exact output and then applies rules that hold for
 * any input, such as the byte cap and valid UTF-8. Separate tests cover bidirectional controls,
 * cuts within multi-byte text and the helpers fix_mojibake, has_extension and is_plain_component.
 * Lengths are counted in bytes, not characters, throughout.
 */
#include "nuvex-engine/naming/sanitize.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/text/utf8.hpp"

namespace nuvex::engine::naming {
namespace {

struct SanitizeCase {
  const char* name;
  std::string input;
  std::string output;
};

void PrintTo(const SanitizeCase& c, std::ostream* os) { *os << c.name; }

class Sanitize : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(Sanitize, Cleans) {
  const auto& c = GetParam();
  const std::string got = sanitize_file_name(c.input);
  EXPECT_EQ(got, c.output);
  // From here on the checks do not use the expected output, so a new row is held to the general
  // rules even if its own expectation is wrong.
  EXPECT_LE(got.size(), kNameByteCap);
  EXPECT_TRUE(text::is_valid_utf8(got));
  // The explicit length 3 is needed to include the NUL in the set; without it the view would end
  // after the backslash and a NUL in the result would go unnoticed.
  EXPECT_EQ(got.find_first_of(std::string_view("/\\\0", 3)), std::string::npos);
  EXPECT_NE(got, ".");
  EXPECT_NE(got, "..");
}

// 100 bytes over the cap, so any name built on it has to be cut.
const std::string k300(300, 'a');

// A short extension is kept when cutting: ".mp4" takes 4 of the 200 bytes and leaves 196 for the
// stem. An extension of 19 letters is not worth keeping, so that name is cut as a whole. Trimming
// runs again after the cut: 195 letters plus one blank fill the 196 bytes, and the blank is then
// dropped. For the same reason 200 remaining dots shrink to nothing and give "download". Device
// names match without regard to case and by the part before the first dot, so "Nul.tar.gz" is
// prefixed but "com10" is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sanitize,
    ::testing::Values(
        SanitizeCase{"Ordinary", "report.pdf", "report.pdf"},
        SanitizeCase{"BackslashTraversal", "..\\..\\boot.ini", "boot.ini"},
        SanitizeCase{"SlashTraversal", "../../etc/passwd", "passwd"},
        SanitizeCase{"RefusedCharacters", "a:b*c?.txt", "a_b_c_.txt"},
        SanitizeCase{"AllRefused", "\"<>|x", "____x"}, SanitizeCase{"Tab", "a\tb.txt", "a_b.txt"},
        SanitizeCase{"Nul", std::string("a\0b.txt", 7), "a_b.txt"},
        SanitizeCase{"C1Control", "a\xC2\x85z", "a_z"}, SanitizeCase{"Delete", "a\x7Fz", "a_z"},
        SanitizeCase{"WrappedInBlanks", "  name.txt . ", "name.txt"},
        SanitizeCase{"IdeographicSpace", "\xE3\x80\x80name\xE3\x80\x80", "name"},
        SanitizeCase{"ThreeDots", "...", "download"}, SanitizeCase{"Dot", ".", "download"},
        SanitizeCase{"DotDot", "..", "download"}, SanitizeCase{"Empty", "", "download"},
        SanitizeCase{"Blank", " ", "download"}, SanitizeCase{"EndsInSeparator", "dir/", "download"},
        SanitizeCase{"NonAsciiKept", "\xE6\x97\xA5\xE6\x9C\xAC.txt",
                     "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
        SanitizeCase{"MojibakeRepaired", "caf\xC3\x83\xC2\xA9.txt", "caf\xC3\xA9.txt"},
        SanitizeCase{"AboveLatin1LeftAlone", "\xC3\x83\xC2\xA9\xE2\x82\xAC",
                     "\xC3\x83\xC2\xA9\xE2\x82\xAC"},
        SanitizeCase{"Latin1NotUtf8LeftAlone", "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
        SanitizeCase{"InvalidUtf8Replaced", "a\xFF.txt", "a\xEF\xBF\xBD.txt"},
        SanitizeCase{"DeviceNul", "nul", "_nul"},
        SanitizeCase{"DeviceDoubleExtension", "Nul.tar.gz", "_Nul.tar.gz"},
        SanitizeCase{"DeviceCom7", "com7.log", "_com7.log"},
        SanitizeCase{"DeviceLpt0", "lpt0", "_lpt0"},
        SanitizeCase{"DeviceLpt1Upper", "LPT1", "_LPT1"},
        SanitizeCase{"DeviceCon", "con.txt", "_con.txt"},
        SanitizeCase{"DeviceTrimmedBeforeDot", "con .txt", "_con .txt"},
        SanitizeCase{"NotDeviceNul1", "nul1", "nul1"}, SanitizeCase{"NotDeviceCom", "com", "com"},
        SanitizeCase{"NotDeviceCom10", "com10", "com10"},
        SanitizeCase{"NotDeviceConsole", "console.txt", "console.txt"},
        SanitizeCase{"Exactly200", std::string(200, 'b'), std::string(200, 'b')},
        SanitizeCase{"Cut201", std::string(201, 'b'), std::string(200, 'b')},
        SanitizeCase{"LongKeepsShortExtension", k300 + ".mp4", std::string(196, 'a') + ".mp4"},
        SanitizeCase{"LongExtensionCutWhole", std::string(280, 'a') + "." + std::string(19, 'e'),
                     std::string(200, 'a')},
        SanitizeCase{"LeadingDotCutWhole", "." + k300, "." + std::string(199, 'a')},
        SanitizeCase{"CutDropsTrailingDotsAndBlanks",
                     std::string(195, 'a') + "  ..  " + std::string(100, 'z') + ".mp4",
                     std::string(195, 'a') + ".mp4"},
        SanitizeCase{"DotsOnlyAfterCutFallBack", std::string(250, '.') + "x" + std::string(20, 'y'),
                     "download"}));

// Every bidirectional control, alone, doubled, at the start and just before the extension, is
// replaced like a refused character, so a served name cannot show "invoice\u202Efdp.exe" as
// "invoiceexe.pdf". Wide blanks inside a name and emoji stay as they were.
TEST(SanitizeBidi, EachBidirectionalControlIsReplacedWherever) {
  // Each value is one character of two or three UTF-8 bytes. The replacement works by character,
  // so one control gives one underscore.
  const std::vector<std::pair<std::string, std::string>> controls = {
      {"LRE", "\u202A"}, {"RLE", "\u202B"}, {"PDF", "\u202C"}, {"LRO", "\u202D"}, {"RLO", "\u202E"},
      {"LRI", "\u2066"}, {"RLI", "\u2067"}, {"FSI", "\u2068"}, {"PDI", "\u2069"}, {"LRM", "\u200E"},
      {"RLM", "\u200F"}, {"ALM", "\u061C"}};
  for (const auto& [name, c] : controls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(sanitize_file_name(c), "_");
    EXPECT_EQ(sanitize_file_name(c + c), "__");
    EXPECT_EQ(sanitize_file_name(c + "photo.png"), "_photo.png");
    EXPECT_EQ(sanitize_file_name("invoice" + c + "fdp.exe"), "invoice_fdp.exe");
    // The control sits in the stem, so the real extension stays intact after the replacement.
    EXPECT_EQ(sanitize_file_name("photo" + c + ".js"), "photo_.js");
  }
  EXPECT_EQ(sanitize_file_name("report.pdf      .exe"), "report.pdf      .exe");
  EXPECT_EQ(sanitize_file_name("\U0001F600 party \U0001F389.jpg"), "\U0001F600 party \U0001F389.jpg");
  EXPECT_EQ(sanitize_file_name("\u05E9\u05DC\u05D5\u05DD.txt"), "\u05E9\u05DC\u05D5\u05DD.txt");  // Hebrew letters stay
}

TEST(SanitizeLength, CutsAtCharacterBoundaries) {
  // Three-byte characters: 200 is not a multiple of 3, so the cut must move back.
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\xE6\x97\xA5";
  const std::string whole = sanitize_file_name(name);
  // 300 bytes are cut to 66 whole characters, 66 * 3 = 198; a cut at 200 would leave two bytes of
  // the 67th.
  EXPECT_EQ(whole.size(), 198u);
  EXPECT_TRUE(text::is_valid_utf8(whole));

  const std::string with_extension = sanitize_file_name(name + ".mp4");
  EXPECT_TRUE(with_extension.ends_with(".mp4"));
  EXPECT_LE(with_extension.size(), kNameByteCap);
  // With ".mp4" kept, 196 bytes remain for the stem, which holds 65 whole characters or 195 bytes.
  EXPECT_EQ(with_extension.size(), 195u + 4u);
  EXPECT_TRUE(text::is_valid_utf8(with_extension));
}

// The repair reads each character as one Latin-1 byte and accepts the result only if those bytes
// are valid UTF-8; otherwise the text is returned unchanged.
TEST(FixMojibake, RepairsOnlyLatin1ReadingsOfUtf8) {
  EXPECT_EQ(fix_mojibake("plain.txt"), "plain.txt");
  EXPECT_EQ(fix_mojibake("\xC3\x83\xC2\xA9"), "\xC3\xA9");  // "Ã©" -> "é"
  EXPECT_EQ(fix_mojibake("\xC3\xA9"), "\xC3\xA9");          // "é" alone is not UTF-8 as bytes
  // The euro sign lies above U+00FF and cannot stand for one byte, so even the repairable pair
  // before it is left alone.
  EXPECT_EQ(fix_mojibake("\xC3\x83\xC2\xA9\xE2\x82\xAC"), "\xC3\x83\xC2\xA9\xE2\x82\xAC");
}

TEST(HasExtension, LeadingDotDoesNotCount) {
  EXPECT_TRUE(has_extension("a.txt"));
  EXPECT_TRUE(has_extension("archive.tar.gz"));
  // The first dot is skipped, but the second one starts an extension.
  EXPECT_TRUE(has_extension(".a.b"));
  EXPECT_FALSE(has_extension(".profile"));
  EXPECT_FALSE(has_extension(".."));
  EXPECT_FALSE(has_extension("README"));
  EXPECT_FALSE(has_extension(""));
}

// A yes-or-no check that changes nothing, unlike sanitizing. Only the exact names "." and ".." are
// special, so three dots pass.
TEST(IsPlainComponent, RefusesWhatCouldLeaveTheFolder) {
  EXPECT_TRUE(is_plain_component("movie.mp4"));
  EXPECT_TRUE(is_plain_component("..."));
  EXPECT_TRUE(is_plain_component("a\\b"));  // a backslash is an ordinary character here
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length of "a\0b". As a plain C string it would end at the NUL and
  // be tested as "a", which is accepted.
  for (auto name : {""sv, "."sv, ".."sv, "../x"sv, "a/b"sv, "/"sv, "a\0b"sv}) {
    EXPECT_FALSE(is_plain_component(name)) << name;
  }
}

}  // namespace
}  // namespace nuvex::engine::naming
