/*
 * Checks how a version is read from a tool's output, which argument asks for it and which yt-dlp
 * versions are accepted. Parsing is driven by a table whose rows each become a test of their own,
 * named after the row. Some rows take their output from the fake tools, which ties those texts to
 * the parser. No process is started: the functions get plain text and a tool kind.
 */
#include "nuvex-video/tools/version_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "testing/fake_tools/fake_tool.hpp"

namespace nuvex::video::tools {
namespace {

namespace fakes = testing::fake_tools;

struct ParseCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  ToolKind kind;
  std::string output;
  std::optional<std::string> version;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in ParseCase's namespace;
// without it a failure would show the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseToolVersion : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseToolVersion, ReadsTheFirstFilledLine) {
  EXPECT_EQ(parse_tool_version(GetParam().output, GetParam().kind), GetParam().version);
}

// An absent version means that the line has no word where the version belongs. `ffmpeg version`
// with nothing after it gives none and must not borrow `1.0` from the second line, whereas a line
// without the word `version` is given whole, trimmed.
const ParseCase kParseCases[] = {
    {"ytdlp_line", ToolKind::yt_dlp, "2025.11.12\n", "2025.11.12"},
    {"ytdlp_fake", ToolKind::yt_dlp, std::string(fakes::kYtdlpVersionOutput), "2025.11.12"},
    {"ytdlp_crlf_and_blank_lines_first", ToolKind::yt_dlp, "\n  \r\n  2025.11.12.232553 \r\nmore\n",
     "2025.11.12.232553"},
    {"ffmpeg_word_after_version", ToolKind::ffmpeg, std::string(fakes::kFfmpegVersionOutput), "7.1"},
    {"ffprobe_word_after_version", ToolKind::ffprobe, std::string(fakes::kFfprobeVersionOutput), "7.1"},
    {"ffmpeg_debian", ToolKind::ffmpeg, "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026", "5.1.9-0+deb12u1"},
    {"ffmpeg_without_the_word_is_the_line", ToolKind::ffmpeg, "  ffmpeg N-1234 built today \n", "ffmpeg N-1234 built today"},
    {"ffmpeg_version_last_word_is_none", ToolKind::ffmpeg, "ffmpeg version\nsecond line 1.0\n", std::nullopt},
    {"ffmpeg_version_is_case_sensitive", ToolKind::ffmpeg, "ffmpeg Version 7.1", "ffmpeg Version 7.1"},
    {"deno_second_word", ToolKind::deno, std::string(fakes::kDenoVersionOutput), "2.1.4"},
    {"deno_one_word_is_none", ToolKind::deno, "deno\n", std::nullopt},
    {"deno_unicode_spaces_split", ToolKind::deno, "deno\u00a02.1.4", "2.1.4"},
    {"nothing_printed", ToolKind::yt_dlp, "", std::nullopt},
    {"only_blank_lines", ToolKind::ffmpeg, "\n \t\r\n\u3000\n", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Rows, ParseToolVersion, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VersionArgument, ByKind) {
  EXPECT_EQ(version_argument(ToolKind::yt_dlp), "--version");
  EXPECT_EQ(version_argument(ToolKind::ffmpeg), "-version");
  EXPECT_EQ(version_argument(ToolKind::ffprobe), "-version");
  EXPECT_EQ(version_argument(ToolKind::deno), "--version");
}

TEST(YtdlpVersionOk, OnlyADatedVersionBeforeTheOldestAcceptedIsTooOld) {
  EXPECT_TRUE(ytdlp_version_ok(std::nullopt));
  // Text that is not a date in the form 2025.11.12 is let through: `2025.1.5` passes although it
  // would be an earlier date, because its month and day have one digit. 2025.11.12 itself is the
  // first accepted date.
  for (const char* good : {"", "latest", "2025.11.12", "2025.11.13", "2026.01.02", "2025.11.12.232553", "2025.1.5",
                           "2025-10-01", "2025.10.3x"}) {
    for (const std::string& form : {std::string(good), "  " + std::string(good) + " ", std::string(good) + "\n"})
      EXPECT_TRUE(ytdlp_version_ok(form)) << "'" << form << "'";
  }
  for (const char* old : {"2025.11.11", "2025.10.30", "2024.12.31.235959", "2023.03.04", "2025.10.22"}) {
    // White space around an old date must not make it look undated, which would let it pass. A
    // fourth part, as in `2024.12.31.235959`, does not hide the date either.
    for (const std::string& form : {std::string(old), "  " + std::string(old) + " ", std::string(old) + "\n"})
      EXPECT_FALSE(ytdlp_version_ok(form)) << "'" << form << "'";
  }
}

}  // namespace
}  // namespace nuvex::video::tools
