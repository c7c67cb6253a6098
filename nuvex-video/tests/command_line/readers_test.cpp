/*
 * Checks four readers of outside text: one picks the error lines out of yt-dlp's output, one
 * reduces that output to a single message, one takes the next address from a probe's JSON answer,
 * and one recognises YouTube addresses. Each is called directly on literal input from its own
 * table, and no state passes between rows.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/command_line/error_lines.hpp"
#include "nuvex-video/command_line/probe_redirect.hpp"
#include "nuvex-video/command_line/youtube_url.hpp"
#include "nuvex-video/command_line/ytdlp_error_message.hpp"

namespace nuvex::video::command_line {
namespace {

struct ErrorLinesCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// A line counts when its very first characters are "ERROR:", in capitals and with the colon, so
// "ERRORS happened" is passed over while a bare "ERROR:" is kept. The carriage return goes when it
// stands right before the line feed.
const ErrorLinesCase kErrorLines[] = {
    {"two error lines, the first without its carriage return",
     "WARNING: slow\nERROR: first\r\nERROR: last without a line feed",
     {"ERROR: first", "ERROR: last without a line feed"}},
    {"a blank before, lower case and ERRORS are not error lines",
     " ERROR: indented\nerror: lower\nERRORS happened\nERROR:\n",
     {"ERROR:"}},
    {"a carriage return inside a line stays", "ERROR: a\rb\n", {"ERROR: a\rb"}},
    {"an empty text has no lines", "", {}},
    {"a final line feed adds no empty line", "ERROR: x\n\n", {"ERROR: x"}},
};

class ErrorLines : public ::testing::TestWithParam<ErrorLinesCase> {};

TEST_P(ErrorLines, YieldsTheLinesBeginningWithError) {
  std::vector<std::string> got;
  // The lines arrive as string views, so they are copied into strings to be compared with the
  // expected vector.
  for (const std::string_view line : error_lines(GetParam().text)) got.emplace_back(line);
  EXPECT_EQ(got, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Rows, ErrorLines, ::testing::ValuesIn(kErrorLines),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

struct MessageCase {
  const char* name;
  std::string error_output;
  std::string message;
};

// The last error line wins, and its text is trimmed after the prefix has gone. An error line with
// no text still counts as found, so "ERROR:   " gives an empty message and not "unknown error".
// Without an error line the last line that isn't blank is used with its spaces kept: "  last words
// \r" becomes "  last words ".
const MessageCase kMessages[] = {
    {"the prefix and the space after it go", "ERROR: Unsupported URL: x\n", "Unsupported URL: x"},
    {"the last error line counts", "ERROR: first\nERROR: second\n", "second"},
    {"warnings after the error line do not count", "ERROR: gone\nWARNING: later\n", "gone"},
    {"a repeated prefix goes as often as it comes", "ERROR:ERROR: twice  \r\n", "twice"},
    {"an error line that says nothing gives an empty message", "ERROR:   \n", ""},
    {"an indented error line does not count: the last filled line, untrimmed",
     "  ERROR: indented\n  last words \r\n\n  \n", "  last words "},
    {"only blank lines", "\n  \n\t\r\n", "unknown error"},
    {"nothing at all", "", "unknown error"},
};

class ErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessage, TakesTheUsersTextFromTheErrorOutput) {
  EXPECT_EQ(ytdlp_error_message(GetParam().error_output), GetParam().message) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ErrorMessage, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

struct RedirectCase {
  std::string answer;
  std::optional<std::string> next;
};

// An address comes back when the whole text is one JSON object whose _type is "url" or
// "url_transparent" and whose url is a string. Wrong types, a surrounding array or text after the
// object give nullopt, not an exception.
const RedirectCase kRedirects[] = {
    {R"({"_type": "url", "url": "https://b.example/v"})", "https://b.example/v"},
    {R"({"_type": "url_transparent", "url": "https://c.example/", "ie_key": "Generic"})", "https://c.example/"},
    {R"({"_type": "video", "url": "https://b.example/v"})", std::nullopt},
    {R"({"_type": "url"})", std::nullopt},
    {R"({"_type": "url", "url": 5})", std::nullopt},
    {R"({"_type": 1, "url": "https://b.example/v"})", std::nullopt},
    {R"({"url": "https://b.example/v"})", std::nullopt},
    {R"([{"_type": "url", "url": "https://b.example/v"}])", std::nullopt},
    {"not json", std::nullopt},
    {R"({"_type": "url", "url": "https://b.example/v"} trailing)", std::nullopt},
};

class RedirectUrl : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectUrl, FollowsOnlyAPointerObject) { EXPECT_EQ(probe_redirect_url(GetParam().answer), GetParam().next); }

INSTANTIATE_TEST_SUITE_P(Rows, RedirectUrl, ::testing::ValuesIn(kRedirects),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

struct YoutubeCase {
  const char* address;
  bool youtube;
};

// The end of the host decides, without regard to case: "M.YouTube.COM" matches, while
// "youtube.com.example.org" ends in another domain. The mailto row ends in youtube.com as text but
// has no host, so a search through the whole address would get it wrong.
const YoutubeCase kYoutube[] = {
    {"https://youtu.be/dQw4w9WgXcQ", true},
    {"https://youtube.com/watch?v=x", true},
    {"https://www.youtube.com/watch?v=x", true},
    {"https://M.YouTube.COM/shorts/x", true},
    {"https://www.youtube-nocookie.com/embed/x", true},
    {"https://notyoutube.com/x", true},  // a plain ends-with test, no dot before the domain
    {"https://youtube.com.example.org/x", false},
    {"https://www.youtu.be.example/x", false},
    {"https://vimeo.com/1", false},
    {"not a url", false},
    {"mailto:someone@youtube.com", false},
};

class YoutubeUrl : public ::testing::TestWithParam<YoutubeCase> {};

TEST_P(YoutubeUrl, TellsYoutubesHosts) { EXPECT_EQ(is_youtube_url(GetParam().address), GetParam().youtube) << GetParam().address; }

INSTANTIATE_TEST_SUITE_P(Rows, YoutubeUrl, ::testing::ValuesIn(kYoutube),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

}  // namespace
}  // namespace nuvex::video::command_line
