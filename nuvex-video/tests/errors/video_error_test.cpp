/*
 * Pins the wording VideoError gives its user-facing messages, the two classifiers that recognise
 * cookie trouble in tool output, and the names MediaProblem has in JSON and on screen. The message
 * and refusal checks are table driven: one row is one test, and the row's name becomes the test's
 * suffix, so names must be unique within a table and hold only letters, digits and underscores.
 * The remaining checks are plain tests that call the functions directly.
 */
#include "nuvex-video/errors/video_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "nuvex-base/json/records.hpp"

namespace nuvex::video::errors {
namespace {

using tools::ToolKind;
using V = VideoError;

// Added straight after the tool's own text, hence the leading blank line. Both tips must stay
// defined above the table that concatenates them, since objects at namespace scope in one source
// file are initialized in order of definition.
const std::string kSignInTip =
    "\n\nTip: sign in to the site in your browser, then choose that browser under Settings \u2192 Video & streams "
    "\u2192 Use cookies from browser.";
// Takes the place of the sign-in tip rather than joining it: the row "browser_cookie_tip_wins"
// mentions cookies, yet expects this tip alone.
const std::string kBrowserCookieTip =
    "\n\nTip: VANDU couldn't read the cookies of the browser chosen under Settings \u2192 Video & streams \u2192 "
    "Cookies from browser. Chrome, Edge and other Chromium browsers on Windows lock and encrypt them: close that "
    "browser and try again, choose Firefox, or set it to None. Videos sent from the VANDU browser extension bring "
    "the page's cookies with them.";

struct DisplayCase {
  const char* name;
  VideoError error;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class Display : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(Display, ReadsAsTheProductSays) { EXPECT_EQ(GetParam().error.message(), GetParam().text); }

// An absent exit code drops the whole "(exit code N)" part, as in "ffmpeg failed: ffmpeg wrote no
// file", while a negative code is printed signed. The sign-in tip depends on the failure text and
// not on one tool: "Login required" from yt-dlp and "Cookies" from ffmpeg both earn it, capital
// letter included.
const DisplayCase kDisplay[] = {
    {"io", V::io(ENOENT), "I/O error: No such file or directory"},
    {"http", V::Http{"Couldn't connect to server"}, "HTTP error: Couldn't connect to server"},
    {"http_status", V::HttpStatus{404, "https://example.test/a"}, "HTTP status 404 for https://example.test/a"},
    {"json", V::Json{"EOF while parsing a value at line 1 column 0"},
     "JSON error: EOF while parsing a value at line 1 column 0"},
    {"tool_missing", V::ToolMissing{ToolKind::ffprobe}, "ffprobe is not available (install it or set a custom path)"},
    {"tool_failed_with_code", V::ToolFailed{ToolKind::deno, 2, "boom"}, "deno failed (exit code 2): boom"},
    {"tool_failed_negative_code", V::ToolFailed{ToolKind::ffprobe, -1073741515, "x"},
     "ffprobe failed (exit code -1073741515): x"},
    {"ffmpeg_wrote_no_file", V::ToolFailed{ToolKind::ffmpeg, std::nullopt, "ffmpeg wrote no file"},
     "ffmpeg failed: ffmpeg wrote no file"},
    {"sign_in_tip", V::ToolFailed{ToolKind::yt_dlp, 1, "[site] abc: Sign in to confirm your age"},
     "yt-dlp failed (exit code 1): [site] abc: Sign in to confirm your age" + kSignInTip},
    {"browser_cookie_tip_wins", V::ToolFailed{ToolKind::yt_dlp, 1, "ERROR: could not find chrome cookies database"},
     "yt-dlp failed (exit code 1): ERROR: could not find chrome cookies database" + kBrowserCookieTip},
    {"login_capital", V::ToolFailed{ToolKind::yt_dlp, 1, "Login required"},
     "yt-dlp failed (exit code 1): Login required" + kSignInTip},
    {"cookies_capital", V::ToolFailed{ToolKind::ffmpeg, std::nullopt, "Cookies"}, "ffmpeg failed: Cookies" + kSignInTip},
    {"only_ascii_letters_fold", V::ToolFailed{ToolKind::yt_dlp, 1, "\u0130ogin"}, "yt-dlp failed (exit code 1): \u0130ogin"},
    {"checksum_mismatch", V::ChecksumMismatch{"yt-dlp", "aa", "bb"}, "checksum mismatch for yt-dlp: expected aa, got bb"},
    {"checksum_missing", V::ChecksumMissing{"deno.zip"},
     "checksum for deno.zip not found in the published checksum file"},
    {"archive", V::Archive{"unsafe path in archive: ../x"}, "archive error: unsafe path in archive: ../x"},
    {"unsupported", V::Unsupported{"live streams"}, "unsupported: live streams"},
    {"drm", V::Drm{}, "the video is DRM protected"},
    {"cancelled", V::Cancelled{}, "operation cancelled"},
    {"missing_input", V::MissingInput{"/v/a.mp4"}, "missing input file for post-processing: /v/a.mp4"},
    {"media_too_long", V::Media{MediaProblem::too_long}, "TooLong"},
    {"media_no_audio", V::Media{MediaProblem::no_audio}, "NoAudio"},
    {"other", V::Other{"too many redirects while probing x"}, "too many redirects while probing x"},
};
INSTANTIATE_TEST_SUITE_P(Rows, Display, ::testing::ValuesIn(kDisplay),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  VideoError error;
  bool refusal;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PageCookieRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A refusal takes two things at once: a ToolFailed from yt-dlp and a known phrase in its message.
TEST_P(PageCookieRefusal, OnlyFromTheVideoTool) {
  EXPECT_EQ(is_page_cookie_refusal(GetParam().error), GetParam().refusal);
}

// The phrase about the requested format appears under yt-dlp, ffmpeg and Other, and only the first
// counts. Its "NOT" in capitals shows that case is ignored, and the row without an exit code shows
// that the code plays no part.
const RefusalCase kRefusals[] = {
    {"ytdlp_format", V::ToolFailed{ToolKind::yt_dlp, 1, "ERROR: Requested format is NOT available"}, true},
    {"ytdlp_reload", V::ToolFailed{ToolKind::yt_dlp, 1, "The page needs to be reloaded."}, true},
    {"ytdlp_cookies", V::ToolFailed{ToolKind::yt_dlp, std::nullopt, "cookies are no longer valid"}, true},
    {"ytdlp_other_text", V::ToolFailed{ToolKind::yt_dlp, 1, "Video unavailable"}, false},
    {"ffmpeg_same_text", V::ToolFailed{ToolKind::ffmpeg, 1, "Requested format is not available"}, false},
    {"other_same_text", V::Other{"Requested format is not available"}, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, PageCookieRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// This classifier gets bare text, not a VideoError, so it can't tell which tool spoke. The last
// line is the boundary: "cookies are no longer valid" counts as a page cookie refusal in the table
// above, but says nothing about a store that couldn't be read, so the word "cookies" alone must
// not match.
TEST(BrowserCookieError, NamesTheUnreadableCookieStore) {
  EXPECT_TRUE(is_browser_cookie_error("could not find chrome cookies database"));
  EXPECT_TRUE(is_browser_cookie_error("Failed to decrypt with DPAPI"));
  EXPECT_TRUE(is_browser_cookie_error("failed to load cookies"));
  EXPECT_TRUE(is_browser_cookie_error("the cookie database is locked"));
  EXPECT_FALSE(is_browser_cookie_error("cookies are no longer valid"));
}

// The two spellings differ only in their first letter: over_target is "overTarget" in JSON, in
// both directions, and "OverTarget" for display. Swapping them would break whoever reads the JSON.
TEST(MediaProblemNames, JsonNamesAreLowerCamelCase) {
  EXPECT_EQ(json::write_text(MediaProblem::no_space).value(), "\"noSpace\"");
  EXPECT_EQ(json::write_text(MediaProblem::already_small).value(), "\"alreadySmall\"");
  EXPECT_EQ(json::read_text<MediaProblem>("\"overTarget\"").value(), MediaProblem::over_target);
  EXPECT_EQ(media_problem_display_name(MediaProblem::over_target), "OverTarget");
}

}  // namespace
}  // namespace nuvex::video::errors
