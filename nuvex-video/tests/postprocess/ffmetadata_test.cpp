/*
 * Covers the small helpers around post-processing that turn values into text or names: the chapter
 * metadata for ffmpeg, language codes for subtitles, language parts of side file names, and paths
 * next to the output. Most checks compare exact strings, since ffmpeg and the folder listing
 * depend on each character. The last test concerns the error for an input that cannot be used.
 */
#include "nuvex-video/postprocess/ffmetadata.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

#include "nuvex-video/postprocess/job_files.hpp"
#include "nuvex-video/postprocess/subtitle_language.hpp"

namespace nuvex::video::postprocess {
namespace {

using records::Chapter;

TEST(Ffmetadata, TitleAndOneEscapedChapter) {
  // Times become whole milliseconds to fit the time base of 1/1000: 12.3456 s is 12345.6 ms and
  // rounds to 12346. The file's title must stand before the first [CHAPTER] line, because keys
  // after it belong to that chapter.
  EXPECT_EQ(write_ffmetadata_chapters(PostMetadata{.title = "Talk"}, {Chapter{0, 12.3456, "A=B"}}),
            ";FFMETADATA1\ntitle=Talk\n\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=12346\ntitle=A\\=B\n");
}

TEST(Ffmetadata, NothingGivesTheHeaderAlone) {
  EXPECT_EQ(write_ffmetadata_chapters(std::nullopt, {}), ";FFMETADATA1\n");
}

TEST(Ffmetadata, EscapesTheSpecialCharactersAndDropsCarriageReturns) {
  // The newline stays, with a backslash before it, so the value can run over two lines; the
  // carriage return vanishes.
  EXPECT_EQ(escape_ffmetadata("a=b;c#d\\e\n\r"), "a\\=b\\;c\\#d\\\\e\\\n");
  EXPECT_EQ(escape_ffmetadata("Grüße"), "Grüße");
}

TEST(Ffmetadata, DescriptionIsAlsoTheSynopsisAndEmptyTagsAreLeftOut) {
  EXPECT_EQ(write_ffmetadata_chapters(PostMetadata{.comment = "", .description = "d"}, {}),
            ";FFMETADATA1\ndescription=d\nsynopsis=d\n");
}

TEST(Ffmetadata, ChaptersShorterThanAMillisecondAreLeftOutAndNegativeStartsAreZero) {
  // Both 10 and 10.0004 come to 10000 ms, which leaves no length, so the first chapter is dropped.
  // The second starts at 0 instead of -3000, and its empty title still writes a title line, unlike
  // the empty tags of the file.
  EXPECT_EQ(write_ffmetadata_chapters(std::nullopt, {Chapter{10, 10.0004, "x"}, Chapter{-3, 2, ""}}),
            ";FFMETADATA1\n\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=\n");
}

TEST(Ffmetadata, MillisecondsRoundHalfAwayFromZeroAndSaturate) {
  EXPECT_EQ(chapter_milliseconds(0.0005), 1u);
  EXPECT_EQ(chapter_milliseconds(1.2345), 1235u);  // 1234.5 after the product
  EXPECT_EQ(chapter_milliseconds(-0.0004), 0u);
  EXPECT_EQ(chapter_milliseconds(std::numeric_limits<double>::quiet_NaN()), 0u);
  // Converting a double that does not fit the integer type is undefined in C++, so huge and
  // infinite values have to be capped before the cast, and NaN needs an answer of its own.
  EXPECT_EQ(chapter_milliseconds(1e300), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(chapter_milliseconds(std::numeric_limits<double>::infinity()), std::numeric_limits<std::uint64_t>::max());
}

struct LanguageCase {
  const char* tag;
  const char* code;
};

// The row's name in test output.
void PrintTo(const LanguageCase& row, std::ostream* out) { *out << row.tag; }

class SubtitleLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(SubtitleLanguage, Code) { EXPECT_EQ(subtitle_language_code(GetParam().tag), GetParam().code); }

// The part before the first hyphen or underscore decides, without regard to case, so en-US gives
// eng and pt_BR gives por. Older tags map as well: iw gives heb and tl gives fil. German is ger,
// not deu. Unknown, malformed and empty tags give und, as does -en, whose first part is empty.
INSTANTIATE_TEST_SUITE_P(Tags, SubtitleLanguage,
                         ::testing::Values(LanguageCase{"EN", "eng"}, LanguageCase{"fil", "fil"},
                                           LanguageCase{"e1x", "und"}, LanguageCase{"english", "und"},
                                           LanguageCase{"", "und"}, LanguageCase{"nb", "nor"},
                                           LanguageCase{"iw", "heb"}, LanguageCase{"tl", "fil"},
                                           LanguageCase{"en-US", "eng"}, LanguageCase{"pt_BR", "por"},
                                           LanguageCase{"de", "ger"}, LanguageCase{"xx", "und"},
                                           LanguageCase{"-en", "und"}));

TEST(SideFileLanguage, OnlyPlainTagsNameAFile) {
  EXPECT_EQ(side_file_language(std::string("en-US")), "en-US");
  EXPECT_EQ(side_file_language(std::string("pt_BR")), "pt_BR");
  EXPECT_EQ(side_file_language(std::nullopt), "und");
  // The tag becomes part of a file name, so separators, dots and blanks make it und as a whole
  // instead of being stripped out.
  for (const char* hostile : {"../x", "a/b", "a\\b", "..", "", "a b", "x.y"}) {
    EXPECT_EQ(side_file_language(std::string(hostile)), "und") << hostile;
  }
  // The longest accepted tag has 35 characters; one more gives und.
  EXPECT_EQ(side_file_language(std::string(35, 'a')), std::string(35, 'a'));
  EXPECT_EQ(side_file_language(std::string(36, 'a')), "und");
}

TEST(JobFiles, StemSiblings) {
  EXPECT_EQ(stem_sibling_path("/d/Talk.mp4", ".vandumeta.txt"), std::filesystem::path("/d/Talk.vandumeta.txt"));
  EXPECT_EQ(stem_sibling_path("/d/clip", ".vandutmp."), std::filesystem::path("/d/clip.vandutmp."));
  // A name that starts with its only dot has no extension in std::filesystem, so .png is kept
  // whole. From a.b.webp only the last extension goes.
  EXPECT_EQ(stem_sibling_path("/d/.png", ".cover.jpg"), std::filesystem::path("/d/.png.cover.jpg"));
  EXPECT_EQ(stem_sibling_path("/d/a.b.webp", ".cover.jpg"), std::filesystem::path("/d/a.b.cover.jpg"));
}

TEST(JobFiles, MissingInputNamesThePathOrThePlannedName) {
  const auto named = existing_input_file(PostFile{.name = "v.f137.mp4"});
  ASSERT_FALSE(named);
  EXPECT_EQ(named.error().message(), "missing input file for post-processing: v.f137.mp4");
  // The root exists but is a folder, so mere existence is not enough to pass. Once a path is set,
  // the message names it and not the planned name x.
  const auto folder = existing_input_file(PostFile{.name = "x", .path = std::filesystem::path("/")});
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message(), "missing input file for post-processing: /");
}

}  // namespace
}  // namespace nuvex::video::postprocess
