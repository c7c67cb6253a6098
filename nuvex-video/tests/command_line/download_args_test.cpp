/*
 * Pins the exact yt-dlp argument list that a video, a choice and output options turn into, along
 * with the narrowing of an asked section and the format selector string. The rows of cases() start
 * from the shared defaults(), apply a small change and state the whole expected list, put together
 * from a head, optional pieces and a common tail. Whole vectors are compared, so order counts as
 * much as content. Two more tables call effective_section and format_selector directly, which
 * tells a wrong section or selector apart from a wrong assembly of the arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/command_line/download_args.hpp"
#include "nuvex-video/command_line/effective_section.hpp"
#include "nuvex-video/command_line/format_selector.hpp"

namespace nuvex::video::command_line {
namespace {

using records::AudioFormat;
using records::Choice;
using records::ChoiceKind;
using records::Container;
using records::OutputOptions;
using records::Section;
using records::SponsorBlockMode;
using records::VideoInfo;
using Args = std::vector<std::string>;

// These stand as one block between the arguments that depend on the choice and options and the -P
// pair. The NUVEX, NUVEXPP and NUVEXFILE marks begin the output lines for download progress,
// postprocessing and the final path, and the j conversion writes the value after the mark as JSON.
// Changing a word or the order here changes the expectation of each row built with then_tail.
const Args kFixed{"--newline", "--progress", "--color", "never", "--progress-delta", "0.5", "--progress-template",
                  "download:NUVEX %(progress)j", "--progress-template", "postprocess:NUVEXPP %(progress)j", "--print",
                  "after_move:NUVEXFILE %(filepath)j", "--no-mtime", "--windows-filenames", "--no-playlist"};
// Expected after -o when the options keep their own template, and also when the template is
// nothing but blanks.
constexpr const char* kDefaultTemplate = "%(title)s [%(id)s].%(ext)s";

// The arguments, then the fixed ones, the folder and the template.
Args then_tail(Args head, const std::string& folder = "/videos", const std::string& output = kDefaultTemplate) {
  // The head is taken by value, so a shared constant such as kVideoHead can be passed in and stays
  // as it was.
  head.insert(head.end(), kFixed.begin(), kFixed.end());
  // Both pairs are added even when a value is empty: an empty folder gives "-P" followed by "", so
  // the template still lands at the same place from the end.
  head.insert(head.end(), {"-P", folder, "-o", output});
  return head;
}

// What a row may alter before build_ytdlp_args is called. The context and the reason are left out
// because the table passes the same ones for each row.
struct Inputs {
  VideoInfo video;
  Choice choice;
  OutputOptions options;
  std::uint8_t fragments = 8;
};

// Returns a fresh value on each call, so one row's change can't leak into the next. The duration
// of 100 matters to the section rows: 75.5 to 90 lies inside it and is long enough to count as a
// cut.
Inputs defaults() {
  Inputs in;
  in.video.id = "abc";
  in.video.webpage_url = "https://site.example/v/abc";
  in.video.duration = 100;
  in.options.output_dir = "/videos";
  return in;
}

// Without a format the expected list falls back to mp3 with the bitrate from the options. A
// bitrate given here reaches the list for mp3 and opus, as in 128 giving "128K", but not for flac.
Choice audio(std::optional<AudioFormat> format, std::optional<std::uint32_t> bitrate = std::nullopt) {
  Choice c;
  c.kind = ChoiceKind::audio;
  c.audio_format = format;
  c.audio_bitrate_kbps = bitrate;
  return c;
}

// The args hold the complete list and not just the difference from the defaults, so an argument
// that turns up unasked fails the row as surely as a missing one.
struct ArgsCase {
  const char* name;
  std::function<void(Inputs&)> change;
  Args args;
};

// The default choice is a video in mp4 without a height, hence the selector without a height
// limit. The -N pair sits at positions 6 and 7, which the fragment count test below relies on.
const Args kVideoHead{"-f", "bv*+ba/b/b", "--merge-output-format", "mp4", "--remux-video", "mp4", "-N", "8"};
// The conversion to jpg goes together with embedding. The wav and webm rows leave out all three
// words although the option to embed is still on.
const Args kThumbnail{"--embed-thumbnail", "--convert-thumbnails", "jpg"};

// Taking an initializer list lets a row mix named pieces with braced literals. The parts are
// copied in the order given, which is the order the test demands.
Args cat(std::initializer_list<Args> parts) {
  Args all;
  for (const Args& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The rows are built once, on the first call, and the reference stays valid for the rest of the
// run. The constants they copy must be defined above, so that they are filled before the rows are
// made.
const std::vector<ArgsCase>& cases() {
  static const std::vector<ArgsCase> rows{
      {"defaults", [](Inputs&) {},
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--embed-chapters"}}))},
      {"audio wav: no thumbnail embedding", [](Inputs& in) { in.choice = audio(AudioFormat::wav); },
       then_tail({"-f", "ba/b", "-x", "--audio-format", "wav", "--audio-quality", "0", "-N", "8", "--embed-metadata",
                  "--embed-chapters"})},
      {"mp3 from the options at 192", [](Inputs& in) {
         // The empty format is what sends the builder to the options: 192 there becomes "192K". In
         // the next row the choice names mp3 and 128 itself, and its own bitrate is used.
         in.choice = audio(std::nullopt);
         in.options.mp3_bitrate_kbps = 192;
       },
       then_tail(cat({{"-f", "ba/b", "-x", "--audio-format", "mp3", "--audio-quality", "192K", "-N", "8"}, kThumbnail,
                      {"--embed-metadata", "--embed-chapters"}}))},
      {"mp3 at the choice's bitrate", [](Inputs& in) { in.choice = audio(AudioFormat::mp3, 128); },
       then_tail(cat({{"-f", "ba/b", "-x", "--audio-format", "mp3", "--audio-quality", "128K", "-N", "8"}, kThumbnail,
                      {"--embed-metadata", "--embed-chapters"}}))},
      {"opus without a bitrate", [](Inputs& in) {
         // No bitrate gives quality "0", the best that yt-dlp offers. The stream id goes in front
         // of the general selector, so "251" gives "251/ba/b" and the later parts serve as
         // fallbacks.
         in.choice = audio(AudioFormat::opus);
         in.choice.audio_format_id = "251";
       },
       then_tail(cat({{"-f", "251/ba/b", "-x", "--audio-format", "opus", "--audio-quality", "0", "-N", "8"}, kThumbnail,
                      {"--embed-metadata", "--embed-chapters"}}))},
      {"opus at 160", [](Inputs& in) { in.choice = audio(AudioFormat::opus, 160); },
       then_tail(cat({{"-f", "ba/b", "-x", "--audio-format", "opus", "--audio-quality", "160K", "-N", "8"}, kThumbnail,
                      {"--embed-metadata", "--embed-chapters"}}))},
      {"flac with a bitrate is still best quality", [](Inputs& in) { in.choice = audio(AudioFormat::flac, 900); },
       then_tail(cat({{"-f", "ba/b", "-x", "--audio-format", "flac", "--audio-quality", "0", "-N", "8"}, kThumbnail,
                      {"--embed-metadata", "--embed-chapters"}}))},
      {"webm: no thumbnail embedding, but written", [](Inputs& in) {
         // Embedding is left on in the options, yet the container rules it out. Writing the
         // thumbnail as a separate file is a decision of its own, and here it comes without the
         // conversion to jpg.
         in.choice.container = Container::webm;
         in.options.write_thumbnail = true;
       },
       then_tail({"-f", "bv*+ba/b/b", "--merge-output-format", "webm", "--remux-video", "webm", "-N", "8",
                  "--write-thumbnail", "--embed-metadata", "--embed-chapters"})},
      {"subtitles: two patterns written and automatic", [](Inputs& in) {
         // The languages are joined by commas with the pattern left unescaped, so these two become
         // the single argument "en,de.*".
         in.options.sub_langs = {"en", "de.*"};
         in.options.write_subtitles = true;
         // Automatic subtitles count here because written ones are asked for as well. Set alone,
         // as in a row further down, the same flag adds nothing.
         in.options.auto_subtitles = true;
       },
       then_tail(cat({kVideoHead, {"--sub-langs", "en,de.*", "--write-subs", "--write-auto-subs"}, kThumbnail,
                      {"--embed-metadata", "--embed-chapters"}}))},
      {"subtitles: embedded", [](Inputs& in) { in.options.embed_subtitles = true; },
       then_tail(cat({kVideoHead, {"--sub-langs", "en", "--embed-subs"}, kThumbnail, {"--embed-metadata", "--embed-chapters"}}))},
      {"subtitles: automatic alone gives none", [](Inputs& in) { in.options.auto_subtitles = true; },
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--embed-chapters"}}))},
      {"subtitles: no languages gives none", [](Inputs& in) {
         in.options.embed_subtitles = true;
         // The list has to be cleared by hand, since the options start out with "en", as the
         // embedded row shows.
         in.options.sub_langs.clear();
       },
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--embed-chapters"}}))},
      {"subtitles: never for audio", [](Inputs& in) {
         // m4a keeps the thumbnail arguments, unlike wav, so embedding depends on the audio format
         // and not just on the kind of choice.
         in.choice = audio(AudioFormat::m4a);
         in.options.embed_subtitles = true;
         in.options.write_subtitles = true;
       },
       then_tail(cat({{"-f", "ba/b", "-x", "--audio-format", "m4a", "--audio-quality", "0", "-N", "8"}, kThumbnail,
                      {"--embed-metadata", "--embed-chapters"}}))},
      {"a section drops subtitles, chapters and SponsorBlock", [](Inputs& in) {
         // The bounds are written in their shortest form, 75.5 and 90 giving "*75.5-90". A cut
         // also brings the ffmpeg downloader arguments, while the -N pair stays in the head.
         // Chapters must be refused by name, because --embed-metadata would otherwise bring them
         // in.
         in.options.section = Section{75.5, 90};
         in.options.embed_subtitles = true;
         in.options.sponsorblock.mode = SponsorBlockMode::remove;
       },
       then_tail(cat({kVideoHead,
                      {"--download-sections", "*75.5-90", "--downloader-args", "ffmpeg:-progress pipe:1 -nostats"},
                      kThumbnail, {"--embed-metadata", "--no-embed-chapters"}}))},
      {"chapters off, metadata on: the metadata brings no chapters", [](Inputs& in) { in.options.embed_chapters = false; },
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--no-embed-chapters"}}))},
      {"a section without metadata asks nothing of chapters", [](Inputs& in) {
         in.options.section = Section{75.5, 90};
         // With the metadata off nothing would carry chapters into the file, so the refusal from
         // the row with a section and metadata isn't needed.
         in.options.embed_metadata = false;
       },
       then_tail(cat({kVideoHead,
                      {"--download-sections", "*75.5-90", "--downloader-args", "ffmpeg:-progress pipe:1 -nostats"},
                      kThumbnail}))},
      {"SponsorBlock remove without categories", [](Inputs& in) {
         in.options.sponsorblock.mode = SponsorBlockMode::remove;
         // An empty list still means removal: the word "default" stands in for the categories. The
         // mark row keeps the options' own list and gets those names joined by commas.
         in.options.sponsorblock.categories.clear();
       },
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--embed-chapters", "--sponsorblock-remove", "default"}}))},
      {"SponsorBlock mark with the default categories", [](Inputs& in) { in.options.sponsorblock.mode = SponsorBlockMode::mark; },
       then_tail(cat({kVideoHead, kThumbnail,
                      {"--embed-metadata", "--embed-chapters", "--sponsorblock-mark", "sponsor,selfpromo,interaction"}}))},
      {"SponsorBlock off whatever the categories", [](Inputs& in) { in.options.sponsorblock.categories = {"intro"}; },
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--embed-chapters"}}))},
      {"nothing embedded", [](Inputs& in) {
         in.options.embed_thumbnail = false;
         in.options.embed_metadata = false;
         // With metadata off as well, neither --embed-chapters nor --no-embed-chapters is
         // expected, which leaves the head and the tail.
         in.options.embed_chapters = false;
       },
       then_tail(kVideoHead)},
      {"a blank template falls back", [](Inputs& in) { in.options.file_template = "   "; },
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--embed-chapters"}}))},
      {"a template led by a space is passed as it is", [](Inputs& in) { in.options.file_template = " %(id)s.%(ext)s"; },
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--embed-chapters"}}), "/videos", " %(id)s.%(ext)s")},
      {"an empty folder is passed too", [](Inputs& in) { in.options.output_dir.clear(); },
       then_tail(cat({kVideoHead, kThumbnail, {"--embed-metadata", "--embed-chapters"}}), "")},
  };
  return rows;
}

// The plain tests below share this name without using the fixture. The rows run under the prefix
// Rows/, so the two groups stay apart.
class DownloadArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(DownloadArgs, AreExactlyTheList) {
  Inputs in = defaults();
  GetParam().change(in);
  // The reason "forced" and the empty context must leave no trace in the arguments, as the exact
  // comparison below shows.
  const YtDlpRun run = build_ytdlp_args(in.video, in.choice, in.options, {}, in.fragments, "forced");
  EXPECT_EQ(run.args, GetParam().args) << GetParam().name;
  // No row touches the video, so the same page address is right for each of them.
  EXPECT_EQ(run.url, "https://site.example/v/abc");
}

// Rows are named by index because their descriptions hold spaces and punctuation, which GoogleTest
// doesn't accept in a parameter name. The description is printed on failure instead.
INSTANTIATE_TEST_SUITE_P(Rows, DownloadArgs, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// 0 and 1 both become "1", while 255, the largest value the type holds, passes through without an
// upper limit.
TEST(DownloadArgs, FragmentCountsBelowTwoAreOne) {
  for (const auto& [count, text] : std::vector<std::pair<std::uint8_t, std::string>>{{0, "1"}, {1, "1"}, {16, "16"}, {255, "255"}}) {
    Inputs in = defaults();
    const Args args = build_ytdlp_args(in.video, in.choice, in.options, {}, count, "").args;
    // This must end the test when the list is too short, because begin() + 8 would then lie past
    // its end.
    ASSERT_GE(args.size(), 8u);
    // The count is printed as an int, since a std::uint8_t would come out as a character.
    EXPECT_EQ(Args(args.begin() + 6, args.begin() + 8), (Args{"-N", text})) << int(count);
  }
}

TEST(DownloadArgs, TheRunCarriesTheContextTheSectionAndTheReason) {
  Inputs in = defaults();
  in.video.webpage_url.clear();
  // With the duration taken away below, the start is raised to 0 but the end stays at 500. With
  // the default duration of 100 it would be cut to 100.
  in.options.section = Section{-5, 500};
  in.video.duration = std::nullopt;
  records::RequestContext context;
  context.cookies = "a=1";
  context.referer = "https://ref.example/";
  context.user_agent = "UA/1";
  context.headers = {{"X-A", "1"}};
  context.want_playlist = true;
  const YtDlpRun run = build_ytdlp_args(in.video, in.choice, in.options, context, 8, "forced");
  EXPECT_EQ(run.url, "abc");  // no page: the id
  EXPECT_EQ(run.section, (Section{0, 500}));
  EXPECT_EQ(run.output_dir, "/videos");
  EXPECT_EQ(run.cookies, context.cookies);
  EXPECT_EQ(run.referer, context.referer);
  EXPECT_EQ(run.user_agent, context.user_agent);
  EXPECT_EQ(run.headers, context.headers);
  EXPECT_TRUE(run.want_playlist);
  EXPECT_EQ(run.reason, "forced");
  // The arguments must carry the narrowed bounds, the same ones as run.section, and not the asked
  // -5.
  EXPECT_NE(std::find(run.args.begin(), run.args.end(), "*0-500"), run.args.end());
}

// An empty cut means that the video is taken whole. The last two fields have defaults, so rows
// about ordinary videos can leave them out.
struct SectionCase {
  const char* name;
  std::optional<double> duration;
  std::optional<Section> asked;
  std::optional<Section> cut;
  bool live = false;
  std::optional<std::string> live_status = std::nullopt;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// A cut needs a length of about a second, and it must leave a second or more off at least one end.
// At a duration of 100.5, the section 0.4 to 100.2 misses just 0.4 and 0.3 seconds and counts as
// the whole video, while a start of exactly 1.0 makes it a cut. A duration of 0 is treated as
// unknown, so an end of 50 isn't clamped to it.
const SectionCase kSections[] = {
    {"half a second is no section", 100, Section{10, 10.5}, std::nullopt},
    {"the whole video", 100, Section{0, 100}, std::nullopt},
    {"within a second of both ends", 100.5, Section{0.4, 100.2}, std::nullopt},
    {"a second in at the start", 100.5, Section{1.0, 100.2}, Section{1.0, 100.2}},
    {"a negative start is 0", 100, Section{-5, 50}, Section{0, 50}},
    {"an end beyond the duration is clamped", 100, Section{10, 500}, Section{10, 100}},
    {"without a duration only the length counts", std::nullopt, Section{0, 1e6}, Section{0, 1e6}},
    {"without a duration, under a second", std::nullopt, Section{3, 3.9}, std::nullopt},
    {"a zero duration is no duration", 0, Section{0, 50}, Section{0, 50}},
    {"an infinite bound", 100, Section{10, kInf}, std::nullopt},
    {"no section asked", 100, std::nullopt, std::nullopt},
    {"a live video", 100, Section{10, 20}, std::nullopt, true},
    {"live status is_live", 100, Section{10, 20}, std::nullopt, false, "is_live"},
    {"live status post_live", 100, Section{10, 20}, std::nullopt, false, "post_live"},
    {"live status is_upcoming", 100, Section{10, 20}, std::nullopt, false, "is_upcoming"},
    {"live status was_live is not live", 100, Section{10, 20}, Section{10, 20}, false, "was_live"},
};

class EffectiveSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(EffectiveSection, NarrowsTheAskedSection) {
  const SectionCase& c = GetParam();
  VideoInfo video;
  video.duration = c.duration;
  // The flag and the status are separate signs, and the rows set one at a time: either is enough
  // to drop the section.
  video.is_live = c.live;
  video.live_status = c.live_status;
  OutputOptions options;
  options.section = c.asked;
  EXPECT_EQ(effective_section(video, options), c.cut) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, EffectiveSection, ::testing::ValuesIn(kSections),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// The ids are optional on their own, so a row can offer an audio stream without a video stream, or
// a combined format alone.
struct SelectorCase {
  ChoiceKind kind;
  std::optional<std::uint32_t> height;
  std::optional<std::string> video_id;
  std::optional<std::string> audio_id;
  std::optional<std::string> format_id;
  std::string selector;
};

// yt-dlp tries the parts between slashes from left to right, so the chosen streams come first and
// a bare "b" without a height limit comes last. For a video, 137 and 140 give "137+140", but an
// audio id without a video id is passed over, and format 18 is used if there is one. For audio the
// audio id goes before the format id, and the height and the video id have no effect.
const SelectorCase kSelectors[] = {
    {ChoiceKind::video, 1080, "137", "140", std::nullopt, "137+140/bv*[height<=1080]+ba/b[height<=1080]/b"},
    {ChoiceKind::video, 720, "136", std::nullopt, std::nullopt, "136/bv*[height<=720]+ba/b[height<=720]/b"},
    {ChoiceKind::video, 480, std::nullopt, "140", "18", "18/bv*[height<=480]+ba/b[height<=480]/b"},
    {ChoiceKind::video, std::nullopt, std::nullopt, "140", std::nullopt, "bv*+ba/b/b"},
    {ChoiceKind::video, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "bv*+ba/b/b"},
    {ChoiceKind::audio, 1080, "137", "140", "18", "140/ba/b"},
    {ChoiceKind::audio, std::nullopt, std::nullopt, std::nullopt, "18", "18/ba/b"},
    {ChoiceKind::audio, std::nullopt, "137", std::nullopt, std::nullopt, "ba/b"},
};

class FormatSelector : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(FormatSelector, PutsTheChoicesStreamsFirst) {
  const SelectorCase& c = GetParam();
  Choice choice;
  choice.kind = c.kind;
  choice.height = c.height;
  choice.video_format_id = c.video_id;
  choice.audio_format_id = c.audio_id;
  choice.format_id = c.format_id;
  EXPECT_EQ(format_selector(choice), c.selector);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormatSelector, ::testing::ValuesIn(kSelectors),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

}  // namespace
}  // namespace nuvex::video::command_line
