/*
 * Compares the argument list from build_postprocess_args with a full expected list for each row of
 * cases(), and checks the text that seconds_text gives for a number of seconds. A row holds the
 * job's options, its input files and the whole list, so an added, dropped or moved argument fails
 * it. The numbers in -map, -map_metadata and -map_chapters count the -i entries from 0, so an
 * extra input shifts those that follow it. The output is named out.mp4 in all rows, which leaves
 * -f alone to tell the formats apart.
 */
#include "nuvex-video/postprocess/postprocess_args.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace nuvex::video::postprocess {
namespace {

using records::AudioFormat;
using records::Container;
using Args = std::vector<std::string>;

// Puts the eight leading strings shared by all rows in front of the row's own. In ffmpeg, -nostdin
// keeps it from reading the terminal, -y overwrites without asking, and -progress pipe:1 writes
// progress to standard output.
Args with_base(std::initializer_list<std::string> rest) {
  Args list{"-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-nostats", "-progress", "pipe:1"};
  list.insert(list.end(), rest);
  return list;
}

struct ArgsCase {
  const char* name;
  PostArgs args;
  PostInputs inputs;
  Args expected;
};

// The row's name in test output.
void PrintTo(const ArgsCase& row, std::ostream* out) { *out << row.name; }

PostArgs video(Container container) {
  PostArgs args;
  args.container = container;
  return args;
}

// audio_extract is filled even without a codec, so an unknown source codec is a present
// AudioExtract holding nullopt, not a missing one.
PostArgs audio(AudioFormat format, std::optional<std::string> codec = std::nullopt,
               std::optional<std::uint32_t> rate = std::nullopt) {
  PostArgs args;
  args.audio_extract = AudioExtract{std::move(codec)};
  args.audio_format = format;
  args.audio_bitrate_kbps = rate;
  return args;
}

std::vector<ArgsCase> cases() {
  std::vector<ArgsCase> rows;
  {
    PostArgs a = video(Container::mp4);
    a.embed_subtitles = true;
    a.embed_thumbnail = true;
    // Inputs are numbered v.mp4 0, a.vtt 1, b.vtt 2, c.jpg 3, which gives the maps 1:0, 2:0 and
    // 3:0. The cover is then the second video stream, hence -disposition:v:1. The tags en-US and
    // pt_BR become eng and por, and only the subtitle with a name gets a title.
    PostInputs in{.main = "v.mp4", .subtitles = {{"a.vtt", "en-US", std::nullopt}, {"b.vtt", "pt_BR", "Brasil"}},
                  .cover = "c.jpg"};
    rows.push_back({"mp4_cover_two_subtitles", a, in,
                    with_base({"-i", "v.mp4", "-i", "a.vtt", "-i", "b.vtt", "-i", "c.jpg", "-map", "0:v:0", "-map",
                               "0:a?", "-map", "1:0", "-map", "2:0", "-map", "3:0", "-c", "copy", "-c:s", "mov_text",
                               "-metadata:s:s:0", "language=eng", "-metadata:s:s:1", "language=por",
                               "-metadata:s:s:1", "title=Brasil", "-disposition:v:1", "attached_pic",
                               "-map_chapters", "-1", "-movflags", "+faststart", "-f", "mp4", "out.mp4"})});
  }
  {
    PostArgs a = video(Container::mp4);
    // A subtitle with embedding off is not even opened as an input, so the separate audio is input
    // 1. Its map has no question mark, unlike 0:a?, so ffmpeg fails if that audio is absent.
    PostInputs in{.main = "v.mp4", .subtitles = {{"a.vtt", "en", std::nullopt}}, .audio = "a.m4a"};
    rows.push_back({"subtitles_off_and_a_separate_audio", a, in,
                    with_base({"-i", "v.mp4", "-i", "a.m4a", "-map", "0:v:0", "-map", "1:a:0", "-c", "copy",
                               "-map_chapters", "-1", "-movflags", "+faststart", "-f", "mp4", "out.mp4"})});
  }
  {
    PostArgs a = video(Container::mkv);
    a.embed_thumbnail = true;
    // Matroska takes the cover through -attach, which uses neither -i nor -map. The upper-case PNG
    // still yields image/png.
    rows.push_back({"mkv_png_cover_attached", a, PostInputs{.main = "v.webm", .cover = "x.PNG"},
                    with_base({"-i", "v.webm", "-map", "0:v:0", "-map", "0:a?", "-c", "copy", "-attach", "x.PNG",
                               "-metadata:s:t:0", "mimetype=image/png", "-metadata:s:t:0", "filename=cover.png",
                               "-map_chapters", "-1", "-f", "matroska", "out.mp4"})});
    // A name made of just a dot and letters counts as having no extension, so the type falls to
    // JPEG.
    rows.push_back({"mkv_dot_png_is_a_jpeg", a, PostInputs{.main = "v.webm", .cover = "/t/.png"},
                    with_base({"-i", "v.webm", "-map", "0:v:0", "-map", "0:a?", "-c", "copy", "-attach", "/t/.png",
                               "-metadata:s:t:0", "mimetype=image/jpeg", "-metadata:s:t:0", "filename=cover.jpg",
                               "-map_chapters", "-1", "-f", "matroska", "out.mp4"})});
  }
  {
    PostArgs a = video(Container::webm);
    a.embed_thumbnail = true;
    a.embed_subtitles = true;
    // The cover is asked for and given, yet no argument mentions it, while the subtitle goes in as
    // webvtt. Without a language there is no language tag.
    PostInputs in{.main = "v.webm", .subtitles = {{"s.vtt", std::nullopt, std::nullopt}}, .cover = "c.jpg"};
    rows.push_back({"webm_without_cover", a, in,
                    with_base({"-i", "v.webm", "-i", "s.vtt", "-map", "0:v:0", "-map", "0:a?", "-map", "1:0", "-c",
                               "copy", "-c:s", "webvtt", "-map_chapters", "-1", "-f", "webm", "out.mp4"})});
  }
  {
    PostArgs a = video(Container::mp4);
    // The values are the length, the start in the main file and the start in the separate audio.
    // The start of -0.2 is raised to 0.000. Each -ss and -t pair stands before its own -i, since
    // ffmpeg applies them to the next input. The cut arguments follow -c copy, so they override it
    // for the first video stream and the audio is still copied.
    a.section = SectionCut{30, -0.2, 12.5};
    PostInputs in{.main = "v.mp4", .cut_args = {"-c:v:0", "libx264"}, .audio = "a.m4a"};
    rows.push_back({"section_cut", a, in,
                    with_base({"-ss", "0.000", "-t", "30.000", "-i", "v.mp4", "-ss", "12.500", "-t", "30.000", "-i",
                               "a.m4a", "-map", "0:v:0", "-map", "1:a:0", "-c", "copy", "-c:v:0", "libx264",
                               "-map_chapters", "-1", "-movflags", "+faststart", "-f", "mp4", "out.mp4"})});
  }
  {
    PostArgs a = video(Container::mp4);
    a.metadata = PostMetadata{.title = "T"};
    a.embed_chapters = true;
    a.chapters = {{0, 1, "c"}};
    // The metadata file is input 1 and serves both tags and chapters, so both maps name 1 and not
    // -1.
    rows.push_back({"tags_and_chapters_from_the_metadata_file", a, PostInputs{.main = "v.mp4", .metadata_file = "m.txt"},
                    with_base({"-i", "v.mp4", "-f", "ffmetadata", "-i", "m.txt", "-map", "0:v:0", "-map", "0:a?", "-c",
                               "copy", "-map_metadata", "1", "-map_chapters", "1", "-movflags", "+faststart", "-f",
                               "mp4", "out.mp4"})});
  }
  // The codec string mp4a.40.2 is AAC, which m4a can hold unchanged. In the next two rows a
  // requested rate of 128 forces an encode, and the incomplete mp4a.4 is not taken for AAC, so it
  // is encoded at 256k.
  rows.push_back({"m4a_copies_aac", audio(AudioFormat::m4a, "mp4a.40.2"), PostInputs{.main = "a.m4a"},
                  with_base({"-i", "a.m4a", "-map", "0:a:0", "-c:a", "copy", "-movflags", "+faststart",
                             "-map_chapters", "-1", "-f", "ipod", "out.mp4"})});
  rows.push_back({"m4a_with_a_rate_encodes", audio(AudioFormat::m4a, "mp4a.40.2", 128), PostInputs{.main = "a.m4a"},
                  with_base({"-i", "a.m4a", "-map", "0:a:0", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart",
                             "-map_chapters", "-1", "-f", "ipod", "out.mp4"})});
  rows.push_back({"m4a_unknown_codec_256k", audio(AudioFormat::m4a, "mp4a.4"), PostInputs{.main = "a.webm"},
                  with_base({"-i", "a.webm", "-map", "0:a:0", "-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart",
                             "-map_chapters", "-1", "-f", "ipod", "out.mp4"})});
  {
    PostArgs a = audio(AudioFormat::opus, "opus");
    a.embed_thumbnail = true;
    rows.push_back({"opus_without_cover", a, PostInputs{.main = "a.webm", .cover = "c.jpg"},
                    with_base({"-i", "a.webm", "-map", "0:a:0", "-c:a", "copy", "-map_chapters", "-1", "-f", "opus",
                               "out.mp4"})});
  }
  {
    PostArgs a = audio(AudioFormat::mp3);
    a.embed_thumbnail = true;
    a.metadata = PostMetadata{.title = "T"};
    // The cover is input 1 and pushes the metadata file to 2, hence -map_metadata 2. The cover is
    // the only video stream here, so its disposition is set on v:0.
    rows.push_back({"mp3_cover_and_tags", a, PostInputs{.main = "a.webm", .cover = "c.jpg", .metadata_file = "m.txt"},
                    with_base({"-i", "a.webm", "-i", "c.jpg", "-f", "ffmetadata", "-i", "m.txt", "-map", "0:a:0", "-map",
                               "1:v:0", "-c:v", "copy", "-disposition:v:0", "attached_pic", "-metadata:s:v",
                               "title=Album cover", "-metadata:s:v", "comment=Cover (front)", "-c:a", "libmp3lame",
                               "-q:a", "0", "-id3v2_version", "3", "-map_metadata", "2", "-map_chapters", "-1", "-f",
                               "mp3", "out.mp4"})});
  }
  {
    PostArgs a = audio(AudioFormat::wav);
    a.embed_chapters = true;
    a.chapters = {{0, 1, "c"}};
    // The metadata file is still opened as an input, but -map_chapters stays -1 although chapters
    // were asked for.
    rows.push_back({"wav_never_takes_chapters", a, PostInputs{.main = "a.m4a", .metadata_file = "m.txt"},
                    with_base({"-i", "a.m4a", "-f", "ffmetadata", "-i", "m.txt", "-map", "0:a:0", "-c:a", "pcm_s16le",
                               "-map_chapters", "-1", "-f", "wav", "out.mp4"})});
  }
  {
    PostArgs a = audio(AudioFormat::flac);
    // With one input only the main start of 1.25 counts; the audio start of 99 and the cut
    // arguments appear nowhere in the list.
    a.section = SectionCut{5, 1.25, 99};
    rows.push_back({"audio_section_uses_the_main_start", a, PostInputs{.main = "a.m4a", .cut_args = {"-x"}},
                    with_base({"-ss", "1.250", "-t", "5.000", "-i", "a.m4a", "-map", "0:a:0", "-c:a", "flac",
                               "-map_chapters", "-1", "-f", "flac", "out.mp4"})});
  }
  return rows;
}

class PostprocessArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(PostprocessArgs, List) {
  EXPECT_THAT(build_postprocess_args(GetParam().args, GetParam().inputs, "out.mp4"),
              ::testing::ElementsAreArray(GetParam().expected));
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which binds the name of each row.
INSTANTIATE_TEST_SUITE_P(Shapes, PostprocessArgs, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A value that rounds to zero loses its sign, as -0.0004 does, while -2.5 keeps it. Raising a
// negative start to zero, as the section_cut row expects, is therefore not done by seconds_text.
TEST(SecondsText, ThreeDecimalsNeverNegativeZero) {
  EXPECT_EQ(seconds_text(12.5), "12.500");
  EXPECT_EQ(seconds_text(-0.0), "0.000");
  EXPECT_EQ(seconds_text(-0.0004), "0.000");
  EXPECT_EQ(seconds_text(3.14159), "3.142");
  EXPECT_EQ(seconds_text(-2.5), "-2.500");
}

}  // namespace
}  // namespace nuvex::video::postprocess
