// Reading the document on both roads (text and value tree): the defaults, the refusals with
// their exact reasons, and what each section keeps of what it is given.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/tests/settings/support/fixed_folder.hpp"

namespace nuvex::core::settings {
namespace {

using test::fake_source;

// One document text, run through both roads by the two tests below. The rows fill the fields by
// position, so their order here matters: a refusal that is the same on both roads stops after
// text_error and leaves the rest at the defaults, while a row with a check has to spell out
// everything before it.
struct ReadCase {
  // Also used as the test name, so it must be unique and hold only letters and digits.
  const char* name;
  // Must be valid JSON even in rows that expect a refusal, because the tree road parses it first
  // and requires that to succeed.
  const char* input;
  // The refusal's reason on the text road (empty: the read succeeds).
  const char* text_error = "";
  // The refusal on the value road when it differs; "" with tree_differs means it succeeds there.
  const char* tree_error = "";
  // Needed because an empty tree_error is also what a row has when it says nothing about the tree.
  // Only with this flag set is tree_error looked at; without it the text road's expectation holds
  // for both.
  bool tree_differs = false;
  // Called only after a read that succeeds. In a row where the roads differ, that can be the tree
  // road alone, as in RootKeyTwice.
  std::function<void(const Settings&)> check = nullptr;
};

// Lets GoogleTest print a failing case by name instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The document a read must equal when the input changes nothing. It uses the same fixed source as
// the reads, so the download folder agrees too.
Settings defaults() { return Settings::defaults(fake_source()); }

// The roads part in two situations. A key given twice is refused by the text reader as a duplicate
// field, but the parsed tree has already kept just one value, the last: in RootKeyTwice the second
// general is empty, so pulse is true again. An array with too many elements ends in "trailing
// characters" on the text road, while the tree road knows the count and reports the length. Keys
// match by exact case, and unknown ones are skipped whatever they hold.
const ReadCase kCases[] = {
    // The root.
    {"EmptyObject", "{}", "", "", false, [](const Settings& s) { EXPECT_EQ(s, defaults()); }},
    {"EmptyArray", "[]", "", "", false, [](const Settings& s) { EXPECT_EQ(s, defaults()); }},
    {"OnlyUnknownAndCapitalisedKeys", R"({"General":{"launchAtStartup":false},"extra":[1,{"a":null}]})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s, defaults()); }},
    {"RootNull", "null", "invalid type: null, expected struct Settings"},
    {"RootString", R"("x")", R"(invalid type: string "x", expected struct Settings)"},
    {"GeneralNull", R"({"general":null})", "invalid type: null, expected struct General"},
    {"DownloadsNumber", R"({"downloads":3})", "invalid type: integer `3`, expected struct Downloads"},
    {"RootKeyTwice", R"({"general":{"pulse":false},"general":{}})", "duplicate field `general`", "", true,
     [](const Settings& s) { EXPECT_TRUE(s.general.pulse); }},
    {"RootArrayShort", R"([{"pulse":false},{"theme":"light"}])", "", "", false,
     [](const Settings& s) {
       // A section list given as an array is read by position: the first element is general, the
       // second appearance. Whatever the array does not reach keeps its default.
       EXPECT_FALSE(s.general.pulse);
       EXPECT_EQ(s.appearance.theme, Theme::light);
       EXPECT_EQ(s.downloads, defaults().downloads);
     }},
    {"RootArrayOfSeventeen", "[{},{},{},{},{},{},{},{},{},{},{},{},{},false,\"\",\"\",1]", "trailing characters",
     "invalid length 17, expected fewer elements in array", true},
    {"ThreeSmallValues", R"({"onboardingDone":true,"preferredBrowser":"edge","lastSeenVersion":"1.2.3"})", "", "", false,
     [](const Settings& s) {
       // These three stand after the sections in the array form: the row above gives thirteen
       // objects, then false and two strings for them, and then a 1 for which no field is left.
       EXPECT_TRUE(s.onboarding_done);
       EXPECT_EQ(s.preferred_browser, "edge");
       EXPECT_EQ(s.last_seen_version, "1.2.3");
     }},
    {"OnboardingAsString", R"({"onboardingDone":"true"})", R"(invalid type: string "true", expected a boolean)"},
    {"ShortcutValueNull", R"({"shortcuts":{"open":null}})", "invalid type: null, expected a string"},
    {"ShortcutRepeatedKeyKeepsLast", R"({"shortcuts":{"b":"1","a":"2","b":"3"}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.shortcuts, (std::map<std::string, std::string>{{"a", "2"}, {"b", "3"}})); }},
    // General and Appearance.
    {"GeneralAndAppearanceEmptyObjects", R"({"general":{},"appearance":{}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s, defaults()); }},
    {"GeneralAndAppearanceEmptyArrays", R"({"general":[],"appearance":[]})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s, defaults()); }},
    {"AppearanceNull", R"({"appearance":null})", "invalid type: null, expected struct Appearance"},
    {"GeneralArrayOfOne", R"({"general":[false]})", "", "", false,
     [](const Settings& s) {
       // The only element goes to the first field, launch_at_startup.
       EXPECT_FALSE(s.general.launch_at_startup);
       // Puts the one changed field back to its default and compares the whole struct, so a change
       // to any other field of the section would show without listing them all.
       General rest = s.general;
       rest.launch_at_startup = true;
       EXPECT_EQ(rest, General{});
     }},
    {"GeneralArrayOfEighteen",
     R"({"general":[true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,"",true,false]})", "trailing characters", "invalid length 18, expected fewer elements in array",
     true},
    {"LaunchAtStartupAsString", R"({"general":{"launchAtStartup":"true"}})",
     R"(invalid type: string "true", expected a boolean)"},
    {"LaunchAtStartupAsOne", R"({"general":{"launchAtStartup":1}})", "invalid type: integer `1`, expected a boolean"},
    {"LanguageNull", R"({"general":{"language":null}})", "invalid type: null, expected a string"},
    {"PulseTwice", R"({"general":{"pulse":true,"pulse":false}})", "duplicate field `pulse`", "", true},
    {"ThemeCapitalised", R"({"appearance":{"theme":"Dark"}})",
     "unknown variant `Dark`, expected one of `system`, `dark`, `light`"},
    {"ThemeObjectFormAndUnknownKey", R"({"appearance":{"theme":{"light":null},"glass":{"x":[1,2]}}})", "", "", false,
     [](const Settings& s) {
       // An enum can also be written as an object with the variant as its key and null as its
       // value; the row after this one shows that true in place of null is refused. The unknown
       // key "glass" is skipped together with its nested content.
       Appearance want;
       want.theme = Theme::light;
       EXPECT_EQ(s.appearance, want);
     }},
    {"ThemeObjectWithTrue", R"({"appearance":{"theme":{"light":true}}})",
     "invalid type: boolean `true`, expected unit"},
    {"DensityUnknown", R"({"appearance":{"density":"cosy"}})",
     "unknown variant `cosy`, expected `comfortable` or `compact`"},
    {"VisibleColumnsNull", R"({"appearance":{"visibleColumns":null}})", "invalid type: null, expected a sequence"},
    {"VisibleColumnsKeptAsGiven", R"({"appearance":{"visibleColumns":["zz","name","zz"],"accent":""}})", "", "", false,
     [](const Settings& s) {
       // The names are checked neither against known columns nor for repeats, and their order
       // stays. The empty accent is likewise kept and not replaced by the default.
       EXPECT_EQ(s.appearance.visible_columns, (std::vector<std::string>{"zz", "name", "zz"}));
       EXPECT_EQ(s.appearance.accent, "");
     }},
    // Downloads, Connection, Proxy.
    {"DefaultConnections8", R"({"downloads":{"defaultConnections":8}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.downloads.default_connections, 8); }},
    {"DefaultConnections256", R"({"downloads":{"defaultConnections":256}})",
     "invalid value: integer `256`, expected u8"},
    {"DefaultConnectionsMinusOne", R"({"downloads":{"defaultConnections":-1}})",
     "invalid value: integer `-1`, expected u8"},
    {"DefaultConnectionsFloat", R"({"downloads":{"defaultConnections":8.0}})",
     "invalid type: floating point `8.0`, expected u8"},
    {"DefaultConnectionsMinusZero", R"({"downloads":{"defaultConnections":-0}})",
     "invalid type: floating point `-0.0`, expected u8"},
    {"DefaultConnectionsString", R"({"downloads":{"defaultConnections":"8"}})",
     R"(invalid type: string "8", expected u8)"},
    {"MaxConnections256", R"({"downloads":{"maxConnections":256}})", "invalid value: integer `256`, expected u8"},
    {"MaxSimultaneousMinusOne", R"({"downloads":{"maxSimultaneous":-1}})", "invalid value: integer `-1`, expected u32"},
    {"SpeedLimitWithFraction", R"({"downloads":{"speedLimit":5242880.0}})",
     "invalid type: floating point `5242880.0`, expected u64"},
    {"SpeedLimitOnlyAndZeroes", R"({"downloads":{"speedLimit":1048576,"maxConnections":0}})", "", "", false,
     [](const Settings& s) {
       // Built through defaults() with the source, because the default folder of this section
       // comes from there.
       Downloads want = Downloads::defaults(fake_source());
       // Accepted as it is written without a fraction. The row above is refused although 5242880.0
       // is a whole number: an integer field looks at how the number is written, which also rules
       // out -0 and 5e0, both read as floats.
       want.speed_limit = 1048576;
       // Zero passes. The reader only enforces the range of the type, here 0 to 255, so 256 and -1
       // are refused but no smallest useful count is demanded.
       want.max_connections = 0;
       EXPECT_EQ(s.downloads, want);
     }},
    {"DefaultDirAsNumber", R"({"downloads":{"defaultDir":5}})", "invalid type: integer `5`, expected path string"},
    {"DefaultDirEmptyKept", R"({"downloads":{"defaultDir":""}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.downloads.default_dir, std::filesystem::path()); }},
    {"ConflictCapitalised", R"({"downloads":{"conflict":"Rename"}})",
     "unknown variant `Rename`, expected one of `ask`, `rename`, `overwrite`"},
    {"HttpVersionUnknown", R"({"connection":{"httpVersion":"http2"}})",
     "unknown variant `http2`, expected one of `http1`, `auto`, `http3`"},
    {"TorrentTrackersNull", R"({"connection":{"torrentTrackers":null}})", "invalid type: null, expected a sequence"},
    {"ProxyModeUnknown", R"({"proxy":{"mode":"socks"}})",
     "unknown variant `socks`, expected one of `none`, `system`, `http`, `socks5`"},
    {"ProxyModeObjectForm", R"({"proxy":{"mode":{"socks5":null}}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.proxy.mode, ProxyMode::socks5); }},
    {"ProxyModeObjectWithTrue", R"({"proxy":{"mode":{"socks5":true}}})", "invalid type: boolean `true`, expected unit"},
    {"ProxyBypassWithNumber", R"({"proxy":{"bypass":["a",5]}})", "invalid type: integer `5`, expected a string"},
    {"ProxyArrayOfTwo", R"({"proxy":["http","127.0.0.1:8080"],"bypassKey":1})", "", "", false,
     [](const Settings& s) {
       Proxy want;
       // By position, "http" is the mode and the next text the address; the bypass list is not
       // reached and keeps its default. The bypassKey in this input stands at the root, where it
       // is an unknown key, so it changes nothing.
       want.mode = ProxyMode::http;
       want.address = "127.0.0.1:8080";
       EXPECT_EQ(s.proxy, want);
     }},
    // Capture, Sounds, Clipboard.
    {"SectionsAsEmptyObjects", R"({"capture":{},"sounds":{},"clipboard":{},"grabber":{},"antivirus":[],"huggingFace":{}})",
     "", "", false,
     [](const Settings& s) {
       // The sizes are pinned as numbers because the comparison with defaults() below takes both
       // sides from the same code: an entry lost from a default list would be missing on both and
       // go unnoticed. Anyone who changes one of these lists has to change its number here.
       EXPECT_EQ(s.capture.extensions.size(), 68U);
       EXPECT_EQ(s.capture.mime_types.size(), 8U);
       EXPECT_EQ(s.capture.excluded_sites.size(), 3U);
       EXPECT_EQ(s.capture.bypass_key, BypassKey::alt);
       // An exact comparison is fine, since both sides are the same f32 and nothing was
       // calculated.
       EXPECT_EQ(s.sounds.volume, 0.6F);
       EXPECT_EQ(s.sounds.complete_sound, "classic");
       EXPECT_EQ(s, defaults());
     }},
    {"ExtensionsEmptyStaysEmpty", R"({"capture":{"extensions":[]}})", "", "", false,
     [](const Settings& s) { EXPECT_TRUE(s.capture.extensions.empty()); }},
    {"VolumeIntegerOne", R"({"sounds":{"volume":1}})", "", "", false,
     [](const Settings& s) {
       // The f32 field accepts an integer, while integer fields refuse a float. A string with a
       // number in it is refused by both.
       EXPECT_EQ(s.sounds.volume, 1.0F);
       // Volume goes back to its default, so the comparison covers the rest of the section.
       Sounds rest = s.sounds;
       rest.volume = 0.6F;
       EXPECT_EQ(rest, Sounds{});
     }},
    {"VolumeOutOfRangeKept", R"({"sounds":{"volume":-0.5,"completeSound":"bell"}})", "", "", false,
     [](const Settings& s) {
       // The reader does not clamp: a negative volume, and 2 in the next row, arrive unchanged, so
       // code that uses the volume cannot count on 0 to 1. -0.5 is exact in binary, hence the
       // plain comparison.
       EXPECT_EQ(s.sounds.volume, -0.5F);
       EXPECT_EQ(s.sounds.complete_sound, "bell");
     }},
    {"VolumeTwoKept", R"({"sounds":{"volume":2}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.sounds.volume, 2.0F); }},
    {"VolumeAsString", R"({"sounds":{"volume":"1"}})", R"(invalid type: string "1", expected f32)"},
    {"BypassKeyCapitalised", R"({"capture":{"bypassKey":"Alt"}})",
     "unknown variant `Alt`, expected one of `alt`, `ctrl`, `shift`, `none`"},
    {"BypassKeyObjectForm", R"({"capture":{"bypassKey":{"ctrl":null}}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.capture.bypass_key, BypassKey::ctrl); }},
    {"MinSizeKbNegative", R"({"capture":{"minSizeKb":-1}})", "invalid value: integer `-1`, expected u64"},
    {"MinSizeKbWithFraction", R"({"capture":{"minSizeKb":1.5}})", "invalid type: floating point `1.5`, expected u64"},
    {"MinSizeKbExponent", R"({"capture":{"minSizeKb":5e0}})", "invalid type: floating point `5.0`, expected u64"},
    {"WidestIntegers", R"({"capture":{"minSizeKb":18446744073709551615,"videoMinDurationSecs":4294967295}})", "", "",
     false,
     [](const Settings& s) {
       // 2^64 - 1 has to arrive digit for digit. Near this size doubles lie 2048 apart, so a
       // reader that went through one could not return it.
       EXPECT_EQ(s.capture.min_size_kb, 18446744073709551615ULL);
       // 2^32 - 1 is the last value a u32 holds; the next row gives 4294967296, one more, and is
       // refused as an invalid value and not as an invalid type.
       EXPECT_EQ(s.capture.video_min_duration_secs, 4294967295U);
     }},
    {"VideoMinDurationBeyondU32", R"({"capture":{"videoMinDurationSecs":4294967296}})",
     "invalid value: integer `4294967296`, expected u32"},
    {"MonitorNull", R"({"clipboard":{"monitor":null}})", "invalid type: null, expected a boolean"},
    {"AskTwice", R"({"clipboard":{"ask":true,"ask":false}})", "duplicate field `ask`", "", true},
    {"SoundsShortArray", R"({"sounds":[false,false]})", "", "", false,
     [](const Settings& s) {
       // The two elements fill enabled and on_complete, the first two fields. The checks after
       // them show that later fields, on_failed and volume among them, keep their defaults.
       EXPECT_FALSE(s.sounds.enabled);
       EXPECT_FALSE(s.sounds.on_complete);
       EXPECT_TRUE(s.sounds.on_failed);
       EXPECT_EQ(s.sounds.volume, 0.6F);
     }},
    // Grabber, Antivirus, Hugging Face.
    {"GrabberArrayOfOne", R"({"grabber":[3]})", "", "", false,
     [](const Settings& s) {
       // Only the leading 3 comes from the input; 2000, 6 and true are the defaults of the
       // remaining three fields. The next row adds a fifth element, which no field can take.
       EXPECT_EQ(s.grabber, (Grabber{3, 2000, 6, true}));
     }},
    {"GrabberArrayOfFive", R"({"grabber":[3,2000,6,true,1]})", "trailing characters",
     "invalid length 5, expected fewer elements in array", true},
    {"MaxPagesTooLarge", R"({"grabber":{"maxPages":4294967296}})", "invalid value: integer `4294967296`, expected u32"},
    {"MaxPagesAsFloat", R"({"grabber":{"maxPages":2000.0}})", "invalid type: floating point `2000.0`, expected u32"},
    {"MaxPagesWidest", R"({"grabber":{"maxPages":4294967295}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.grabber.max_pages, 4294967295U); }},
    {"MaxPagesMinusOne", R"({"grabber":{"maxPages":-1}})", "invalid value: integer `-1`, expected u32"},
    {"MaxPagesAsString", R"({"grabber":{"maxPages":"2000"}})", R"(invalid type: string "2000", expected u32)"},
    {"AntivirusKindCapitalised", R"({"antivirus":{"kind":"Defender"}})",
     "unknown variant `Defender`, expected one of `auto`, `defender`, `clamav`, `custom`"},
    {"AntivirusArgsAsArray", R"({"antivirus":{"args":["-a"]}})", "invalid type: sequence, expected a string"},
    {"AntivirusKindObjectForm", R"({"antivirus":{"kind":{"clamav":null},"mode":1}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.antivirus.kind, AntivirusKind::clamav); }},
    {"TokenTwice", R"({"huggingFace":{"token":"a","token":"b"}})", "duplicate field `token`", "", true},
    // Video.
    {"VideoEmptyObject", R"({"video":{}})", "", "", false, [](const Settings& s) { EXPECT_EQ(s.video, Video{}); }},
    {"VideoEmptyArray", R"({"video":[]})", "", "", false, [](const Settings& s) { EXPECT_EQ(s.video, Video{}); }},
    {"VideoHeightOnly", R"({"video":{"preferredHeight":720,"sponsorBlock":"remove"}})", "", "", false,
     [](const Settings& s) {
       // "sponsorBlock" with a capital B is not the key "sponsorblock", so it is passed over as
       // unknown. That is why want changes the height alone and the expected sponsorblock remains
       // the default.
       Video want;
       want.preferred_height = 720;
       EXPECT_EQ(s.video, want);
     }},
    {"SponsorblockCapitalised", R"({"video":{"sponsorblock":"Remove"}})",
     "unknown variant `Remove`, expected one of `off`, `mark`, `remove`"},
    {"SponsorblockObjectForm", R"({"video":{"sponsorblock":{"mark":null}}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.video.sponsorblock, SponsorBlock::mark); }},
    {"PreferredHeightWithFraction", R"({"video":{"preferredHeight":1080.5}})",
     "invalid type: floating point `1080.5`, expected u32"},
    {"PreferredHeightMinusOne", R"({"video":{"preferredHeight":-1}})", "invalid value: integer `-1`, expected u32"},
    {"PreferredHeightBeyondU32", R"({"video":{"preferredHeight":4294967296}})",
     "invalid value: integer `4294967296`, expected u32"},
    {"PreferredHeightAsString", R"({"video":{"preferredHeight":"1080"}})",
     R"(invalid type: string "1080", expected u32)"},
    {"PreferredHeightZero", R"({"video":{"preferredHeight":0}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.video.preferred_height, 0U); }},
    {"PreferredHeightWidest", R"({"video":{"preferredHeight":4294967295}})", "", "", false,
     [](const Settings& s) { EXPECT_EQ(s.video.preferred_height, 4294967295U); }},
    {"YtdlpPathNull", R"({"video":{"ytdlpPath":null}})", "invalid type: null, expected a string"},
    {"ContainerTwice", R"({"video":{"container":"mp4","container":"mkv"}})", "duplicate field `container`", "", true},
    {"VideoArrayOfThree", R"({"video":["","",false],"x":0})", "", "", false,
     [](const Settings& s) {
       Video want;
       // The third element lands in auto_update. The "x" beside the section is an unknown root key
       // and is skipped.
       want.auto_update = false;
       EXPECT_EQ(s.video, want);
     }},
    {"FreeChoiceTextsKept", R"({"video":{"container":"avi","audioFormat":"aac"}})", "", "", false,
     [](const Settings& s) {
       // Container and audio format are plain strings, so any text is kept. Unlike the enum
       // fields, they have no list of variants to be refused against.
       EXPECT_EQ(s.video.container, "avi");
       EXPECT_EQ(s.video.audio_format, "aac");
     }},
};

// Holds what the two roads share, so that a row is judged by the same rules on both and only the
// expected error can differ.
class ReadCases : public ::testing::TestWithParam<ReadCase> {
 protected:
  std::string input() const { return GetParam().input; }

  // Judges one read: an empty error means it must succeed, anything else is the exact reason it
  // must fail with. The ASSERT macros return from this function only, which is why it returns void
  // and why both tests call it as their last step.
  static void expect(const json::Result<Settings>& r, const char* error, const ReadCase& c) {
    if (*error != '\0') {
      ASSERT_FALSE(r.has_value()) << "read should have been refused with: " << error;
      // The reason is compared without the position that message() adds, so one expected text can
      // serve both roads: a value tree has no lines and columns to report.
      EXPECT_EQ(r.error().reason, error);
      return;
    }
    // Stops before the result is dereferenced for the check.
    ASSERT_TRUE(r.has_value()) << r.error().message();
    // Rows without a check hold an empty std::function, and calling that would throw.
    if (c.check) c.check(*r);
  }
};

TEST_P(ReadCases, FromText) {
  const ReadCase& c = GetParam();
  expect(Settings::from_text(input(), fake_source()), c.text_error, c);
}

// Parses first and reads the section structure from the tree afterwards, so a refusal expected
// here has to come from deserialize and not from the parser.
TEST_P(ReadCases, FromValueTree) {
  const ReadCase& c = GetParam();
  auto tree = json::parse(input());
  // Ends the test with the parser's message if the input is not JSON, before the tree is used.
  ASSERT_TRUE(tree.has_value()) << tree.error().message();
  // For RootNull the flag is false, so the text road's reason is expected here too. For PulseTwice
  // it is true with an empty tree_error, so the read must succeed on this road although the text
  // road refuses it.
  expect(Settings::deserialize(*tree, fake_source()), c.tree_differs ? c.tree_error : c.text_error, c);
}

// Runs both tests for every row of the table; a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(Settings, ReadCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::settings
