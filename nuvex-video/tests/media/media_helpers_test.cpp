/*
 * Pins the small helpers around media files by example: cleaning names, finding extensions and
 * what they map to, reading ffmpeg's encoder list, building output and temporary paths, and
 * SHA-256 text. A test is mostly a row of inputs with the exact result expected. The sorting of
 * failures runs as a parameterized suite over a table, where each row pairs an error with an
 * extension, because the same ffmpeg message can mean a different problem for another format.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "nuvex-video/media/file_name_parts.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/media/ffmpeg_failure.hpp"
#include "nuvex-video/media/media_kind.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "nuvex-video/media/sha256_text.hpp"

namespace nuvex::video::media {
namespace {

using tools::ToolKind;

TEST(StripInvalidNameChars, DropsWhatWindowsRefuses) {
  EXPECT_EQ(strip_invalid_name_chars("a:b?c"), "abc");
  // A dot at the end stays here. Trimming the end of a label is a separate matter, shown with
  // sibling_output_path below.
  EXPECT_EQ(strip_invalid_name_chars("My (1) file."), "My (1) file.");
  // Control characters go too: tab, newline, 0x7F and U+0085, which is C2 85 in UTF-8. U+00A0 is
  // C2 A0 and stays, so whole code points have to be judged, not single bytes. The literals are
  // split because a hex escape would otherwise take in the letters d and e.
  EXPECT_EQ(strip_invalid_name_chars("a\tb\nc\x7f\xC2\x85" "d\xC2\xA0" "e\"*/<>\\|"), "abcd\xC2\xA0" "e");
}

TEST(LowerExtension, TakesTheLastExtensionOfTheFileName) {
  EXPECT_EQ(lower_extension("/clips/Movie.MKV"), "mkv");
  EXPECT_EQ(lower_extension("archive.tar.GZ"), "gz");
  // These have no extension: a name whose only dot comes first, one without a dot, one that ends
  // in its dot, and paths whose last part is empty or two dots.
  for (const char* none : {".profile", "README", "name.", "", "/a/..", "/a/b/"}) {
    EXPECT_EQ(lower_extension(none), "") << none;
  }
  // The byte FF is not valid UTF-8 and comes out as U+FFFD, which is EF BF BD, so the result is
  // valid text.
  EXPECT_EQ(lower_extension("a.\xff"), "\xEF\xBF\xBD");
}

TEST(TargetFromExtension, ComparesExactly) {
  // Neither case nor a leading dot is forgiven, so the argument has to be in the form that
  // lower_extension gives.
  EXPECT_EQ(target_from_extension("MP3"), std::nullopt);
  EXPECT_EQ(target_from_extension(".mp3"), std::nullopt);
  EXPECT_EQ(target_from_extension("jfif"), Target::jpg);
  EXPECT_EQ(target_from_extension("m4b"), Target::m4a);
  EXPECT_EQ(target_from_extension("oga"), Target::ogg);
  EXPECT_EQ(target_from_extension("m4v"), Target::mp4);
}

TEST(MediaKindForPath, ByLowerExtension) {
  EXPECT_EQ(media_kind_for_path("photo.JPEG"), MediaKind::image);
  EXPECT_EQ(media_kind_for_path("song.Opus"), MediaKind::audio);
  EXPECT_EQ(media_kind_for_path("clip.TS"), MediaKind::video);
  EXPECT_EQ(media_kind_for_path("track.wv"), MediaKind::audio);
  // A longer extension that merely begins with a known one does not count.
  EXPECT_EQ(media_kind_for_path("film.mp4v"), MediaKind::other);
  EXPECT_EQ(media_kind_for_path("notes.txt"), MediaKind::other);
  EXPECT_EQ(media_kind_for_path("noextension"), MediaKind::other);
}

TEST(EncoderListed, MatchesTheSecondWordOnly) {
  // A line of the list holds flags, name and description. The name has to equal the second word.
  EXPECT_TRUE(encoder_listed(" A....D libmp3lame  MP3 (MPEG audio layer 3)", "libmp3lame"));
  EXPECT_FALSE(encoder_listed("libmp3lame A....D MP3", "libmp3lame"));
  // Here the second word only begins with the wanted name, and the description that contains it is
  // not looked at.
  EXPECT_FALSE(encoder_listed(" V....D libx264rgb  libx264 H.264 RGB", "libx264"));
  // Words are counted within a line: after the line break libx264 is the first word of its line,
  // not the second.
  EXPECT_FALSE(encoder_listed(" V....D\n libx264\n", "libx264"));
  // WebM needs a video and an audio encoder, so VP9 without Opus is not enough. The next line has
  // both, with line ends of CR LF that must not stick to a word.
  EXPECT_FALSE(encoders_available_for(Target::webm, " V....D libvpx-vp9 VP9\n"));
  EXPECT_TRUE(encoders_available_for(Target::webm, " V....D libvpx-vp9 VP9\r\n A..... libopus Opus\r\n"));
  // These targets ask for no encoder from the list, so an empty list will do.
  for (const auto target : {Target::gif, Target::wav, Target::png}) EXPECT_TRUE(encoders_available_for(target, ""));
}

// One row of the table: error and extension go in, problem is expected back. The name becomes part
// of the test's name, so it has to be unique and may hold only letters, digits and underscores.
struct ClassifyCase {
  const char* name;
  VideoError error;
  const char* extension;
  MediaProblem problem;
};

// gtest finds this function through the type of its argument and then shows a row by its name;
// without it a failure would print the bytes of the struct.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class ClassifyFfmpegFailure : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyFfmpegFailure, GivesTheProblem) {
  EXPECT_EQ(classify_ffmpeg_failure(GetParam().error, GetParam().extension), GetParam().problem);
}

VideoError ffmpeg_said(const char* message) { return ffmpeg_failed_error(message); }

// A full disk wins over a decoding message in the same text, even for heic. For heic and heif, a
// decoding failure and an unmatched message both become the heic problem. Io errors go by their
// errno, with EPERM and EROFS counted as access and EDQUOT as no space. The text of Other is not
// searched, so its "no space left" stays failed.
const ClassifyCase kClassify[] = {
    {"no_space", ffmpeg_said("Error opening output: No space left on device"), "mp4", MediaProblem::no_space},
    {"access", ffmpeg_said("out.mp4: Permission denied"), "mp4", MediaProblem::access},
    {"unknown_encoder", ffmpeg_said("Unknown encoder 'libx264'"), "mp4", MediaProblem::encoder},
    {"no_such_file", ffmpeg_said("in.mp4: No such file or directory"), "mp4", MediaProblem::missing},
    {"moov_for_heic", ffmpeg_said("moov atom not found"), "heic", MediaProblem::heic},
    {"moov_for_mp4", ffmpeg_said("moov atom not found"), "mp4", MediaProblem::unreadable},
    {"unmatched_for_heif", ffmpeg_said("something odd"), "heif", MediaProblem::heic},
    {"unmatched_for_mp4", ffmpeg_said("something odd"), "mp4", MediaProblem::failed},
    {"space_before_decoding", ffmpeg_said("Invalid data found; No space left"), "heic", MediaProblem::no_space},
    {"any_tool", VideoError::ToolFailed{ToolKind::ffprobe, 1, "Error while decoding stream"}, "mkv",
     MediaProblem::unreadable},
    {"io_missing", VideoError::io(ENOENT), "mp4", MediaProblem::missing},
    {"io_access", VideoError::io(EACCES), "mp4", MediaProblem::access},
    {"io_not_permitted", VideoError::io(EPERM), "mp4", MediaProblem::access},
    {"io_read_only", VideoError::io(EROFS), "mp4", MediaProblem::access},
    {"io_full", VideoError::io(ENOSPC), "mp4", MediaProblem::no_space},
    {"io_quota", VideoError::io(EDQUOT), "mp4", MediaProblem::no_space},
    {"io_other", VideoError::io(EIO), "mp4", MediaProblem::failed},
    {"tool_missing", VideoError::ToolMissing{ToolKind::ffmpeg}, "mp4", MediaProblem::converter},
    {"http_status", VideoError::HttpStatus{500, "u"}, "mp4", MediaProblem::converter},
    {"archive", VideoError::Archive{"x"}, "mp4", MediaProblem::converter},
    {"cancelled", VideoError::Cancelled{}, "mp4", MediaProblem::failed},
    {"other", VideoError::Other{"no space left"}, "mp4", MediaProblem::failed},
    {"missing_input", VideoError::MissingInput{"a"}, "mp4", MediaProblem::missing},
    {"media", VideoError::Media{MediaProblem::too_long}, "mp4", MediaProblem::too_long},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClassifyFfmpegFailure, ::testing::ValuesIn(kClassify),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FfmpegFailedError, ReadsAsAnFfmpegFailureWithoutCode) {
  EXPECT_EQ(ffmpeg_failed_error("ffmpeg wrote no file").message(), "ffmpeg failed: ffmpeg wrote no file");
}

TEST(SiblingOutputPath, PutsACleanedLabelBeforeTheExtension) {
  // The label is cleaned like a name, which drops the colon and the question mark, and then stands
  // in brackets after the stem.
  EXPECT_EQ(sibling_output_path("/v/talk.mp4", "720p: small?", "webm"), std::filesystem::path("/v/talk (720p small).webm"));
  // A label of which nothing is left adds no empty brackets.
  EXPECT_EQ(sibling_output_path("/v/talk.mp4", "...", "webm"), std::filesystem::path("/v/talk.webm"));
  EXPECT_EQ(sibling_output_path("/v/talk.mp4", "  .. ", "webm"), std::filesystem::path("/v/talk.webm"));
  // Fits trimming blanks first and dots second, once each: "a. ." has no blank at its ends, loses
  // its last dot and keeps the blank before it. In the row above, the blanks go first, then both
  // dots, and nothing remains.
  EXPECT_EQ(sibling_output_path("/v/talk.mp4", "a. .", "webm"), std::filesystem::path("/v/talk (a. ).webm"));
  EXPECT_EQ(sibling_output_path("/v/talk.mp4", "x\x01\xC2\x85y", "webm"), std::filesystem::path("/v/talk (xy).webm"));
  EXPECT_EQ(sibling_output_path("/v/talk.mp4", std::nullopt, "mp3"), std::filesystem::path("/v/talk.mp3"));
  // A path without a file name gets the stem "file". In the next row .profile counts as a stem
  // without an extension, so the new one is added and replaces nothing.
  EXPECT_EQ(sibling_output_path("/v/", std::nullopt, "mp3"), std::filesystem::path("/v/file.mp3"));
  EXPECT_EQ(sibling_output_path("/v/.profile", std::nullopt, "mp3"), std::filesystem::path("/v/.profile.mp3"));
}

TEST(TempSiblingPath, KeepsTheStemAndLowersTheExtension) {
  // Only the last extension is split off and lowered; the B within the stem keeps its case.
  EXPECT_EQ(temp_sibling_path("/x/a.B.MOV"), std::filesystem::path("/x/a.B.nuvextmp.mov"));
  // Without an extension the dot after the marker is still written, with nothing behind it.
  EXPECT_EQ(temp_sibling_path("/x/noext"), std::filesystem::path("/x/noext.nuvextmp."));
}

TEST(Sha256Hex, SixtyFourLowerCaseDigits) {
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace nuvex::video::media
