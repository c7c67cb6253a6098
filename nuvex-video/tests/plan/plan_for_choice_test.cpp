/*
 * Checks how a video, a choice and the output options become either an accelerated plan or a
 * yt-dlp run that carries a reason. The helpers build one plain case that is accepted, and the
 * tests change a field or two of it before planning. The first table covers refusals and their
 * precedence; later tests read the streams, file names, section, subtitles and metadata of
 * accepted plans. In those plans, streams and files are parallel lists, so an index means the same
 * item in both. The last test sends both outcomes through JSON and back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/plan/plan_for_choice.hpp"
#include "nuvex-video/plan/plan_refusal.hpp"

namespace nuvex::video::plan {
namespace {

using records::AudioFormat;
using records::Choice;
using records::ChoiceKind;
using records::Format;
using records::FormatKind;
using records::OutputOptions;
using records::RequestContext;
using records::SubtitleFormat;
using records::SubtitleTrack;
using records::VideoInfo;

// The id goes into the URL too, so a test can tell which format a stream came from. A muxed format
// passes both kind checks and gets two codecs; a video or audio format gets just its own.
Format http_format(std::string id, FormatKind kind, std::string ext = "mp4") {
  Format f;
  f.format_id = std::move(id);
  f.kind = kind;
  f.ext = std::move(ext);
  f.protocol = "https";
  f.url = "https://cdn.site.test/" + f.format_id;
  if (kind != FormatKind::audio) f.vcodec = "avc1";
  if (kind != FormatKind::video) f.acodec = "mp4a.40.2";
  return f;
}

// The order matters, because tests change formats by index: 0 is the video 137, 1 is the audio 140
// and 2 is the muxed 18.
VideoInfo two_stream_video() {
  VideoInfo v;
  v.id = "abc";
  v.title = "My Video";
  v.webpage_url = "https://www.site.test/watch";
  v.extractor = "generic";
  v.duration = 60;
  v.formats = {http_format("137", FormatKind::video), http_format("140", FormatKind::audio, "m4a"),
               http_format("18", FormatKind::muxed)};
  return v;
}

Choice video_choice() {
  Choice c;
  c.video_format_id = "137";
  c.audio_format_id = "140";
  return c;
}

// Thumbnail and metadata are switched off so that the plain case plans the media streams and
// nothing else; tests that need them switch them on again.
OutputOptions quiet_options() {
  OutputOptions o;
  o.embed_thumbnail = false;
  o.embed_metadata = false;
  o.output_dir = "/videos";
  return o;
}

// The true comes back as the plan's remove_inputs; the test that needs false calls plan_for_choice
// itself.
VideoDownloadPlan plan_of(const VideoInfo& v, const Choice& c, const OutputOptions& o) {
  return plan_for_choice(v, c, o, RequestContext{}, std::nullopt, true, 4);
}

// gtest's ASSERT macros need a void function, so a refusal is recorded with its reason and an
// empty plan is returned. The calling test goes on with that empty plan, so it should check sizes
// or use at() before reading a stream.
AcceleratedPlan accelerated(const VideoInfo& v, const Choice& c, const OutputOptions& o) {
  VideoDownloadPlan plan = plan_of(v, c, o);
  const auto* run = std::get_if<command_line::YtDlpRun>(&plan);
  EXPECT_EQ(run, nullptr) << (run ? run->reason : "");
  auto* a = std::get_if<AcceleratedPlan>(&plan);
  return a ? std::move(*a) : AcceleratedPlan{};
}

std::vector<std::string> names(const AcceleratedPlan& plan) {
  std::vector<std::string> out;
  for (const PlannedStream& s : plan.streams) out.push_back(s.file_name);
  return out;
}

// The change is applied to the accepted plain case, so what it touches is the sole cause of the
// outcome. An absent reason means that the plan must stay accelerated.
struct ReasonCase {
  const char* label;
  std::function<void(VideoInfo&, Choice&, OutputOptions&)> change;
  std::optional<std::string> reason;
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.label; }

// Rows with two possible reasons fix the order of the checks. With no formats both ids are
// missing, and 137 is named because the video id is looked up before the audio id. The protocol is
// compared with its case, so HTTPS is refused; a format that is fragmented, has no URL or has DRM
// gets the same text even though its protocol is https.
const ReasonCase kReasons[] = {
    {"direct", [](VideoInfo&, Choice&, OutputOptions&) {}, std::nullopt},
    {"is_live", [](VideoInfo& v, Choice&, OutputOptions&) { v.is_live = true; }, "live stream"},
    {"is_upcoming", [](VideoInfo& v, Choice&, OutputOptions&) { v.live_status = "is_upcoming"; }, "live stream"},
    {"post_live", [](VideoInfo& v, Choice&, OutputOptions&) { v.live_status = "post_live"; }, "live stream"},
    {"was_live_is_not_live", [](VideoInfo& v, Choice&, OutputOptions&) { v.live_status = "was_live"; }, std::nullopt},
    {"drm", [](VideoInfo& v, Choice&, OutputOptions&) { v.has_drm = true; }, "DRM protected"},
    {"live_with_drm",
     [](VideoInfo& v, Choice&, OutputOptions&) {
       // Both flags are set and the live reason wins, so that check has to come before the DRM
       // one.
       v.has_drm = true;
       v.is_live = true;
     },
     "live stream"},
    {"sponsorblock_remove",
     [](VideoInfo&, Choice&, OutputOptions& o) { o.sponsorblock.mode = records::SponsorBlockMode::remove; },
     "SponsorBlock removal requires yt-dlp"},
    {"no_ids", [](VideoInfo&, Choice& c, OutputOptions&) { c = Choice{}; }, "choice references no format"},
    {"not_found", [](VideoInfo&, Choice& c, OutputOptions&) { c.video_format_id = "999"; }, "format 999 not found"},
    {"no_formats", [](VideoInfo& v, Choice&, OutputOptions&) { v.formats.clear(); }, "format 137 not found"},
    {"m3u8",
     [](VideoInfo& v, Choice& c, OutputOptions&) {
       // Added as a fourth format and then chosen, so the refusal comes from 96 while 137 stays
       // usable but unchosen.
       v.formats.push_back(http_format("96", FormatKind::video));
       v.formats.back().protocol = "m3u8_native";
       c.video_format_id = "96";
     },
     "format 96 uses m3u8_native (not a single HTTP file)"},
    {"capital_https", [](VideoInfo& v, Choice&, OutputOptions&) { v.formats[1].protocol = "HTTPS"; },
     "format 140 uses HTTPS (not a single HTTP file)"},
    {"fragmented", [](VideoInfo& v, Choice&, OutputOptions&) { v.formats[0].fragmented = true; },
     "format 137 uses https (not a single HTTP file)"},
    {"no_url", [](VideoInfo& v, Choice&, OutputOptions&) { v.formats[0].url.reset(); },
     "format 137 uses https (not a single HTTP file)"},
    {"format_drm", [](VideoInfo& v, Choice&, OutputOptions&) { v.formats[0].has_drm = true; },
     "format 137 uses https (not a single HTTP file)"},
    {"first_of_two_same_ids_decides",
     [](VideoInfo& v, Choice&, OutputOptions&) {
       // The lookup takes the first format with the id, so this one refuses the plan although the
       // later 137 is plain https.
       v.formats.insert(v.formats.begin(), http_format("137", FormatKind::video));
       v.formats.front().protocol = "http_dash_segments";
     },
     "format 137 uses http_dash_segments (not a single HTTP file)"},
};

class PlanReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(PlanReasonTest, GivesTheFirstReason) {
  VideoInfo v = two_stream_video();
  Choice c = video_choice();
  OutputOptions o = quiet_options();
  GetParam().change(v, c, o);
  // The refusal is asked for directly as well as through the plan, so the two cannot drift apart
  // in their reasons.
  EXPECT_EQ(accelerated_plan_refusal(v, c, o), GetParam().reason);
  const VideoDownloadPlan plan = plan_of(v, c, o);
  if (GetParam().reason) {
    const auto* run = std::get_if<command_line::YtDlpRun>(&plan);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->reason, *GetParam().reason);
  } else {
    EXPECT_TRUE(std::holds_alternative<AcceleratedPlan>(plan));
  }
}

// The labels become test names, so they must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Reasons, PlanReasonTest, ::testing::ValuesIn(kReasons),
                         [](const auto& info) { return std::string(info.param.label); });

// Stream files are named from the video id, the format id and the extension, as in abc.f137.mp4,
// while the output takes the title with the id in brackets. Video comes before audio.
TEST(PlanForChoice, VideoThenAudioStreams) {
  const AcceleratedPlan plan = accelerated(two_stream_video(), video_choice(), quiet_options());
  EXPECT_EQ(names(plan), (std::vector<std::string>{"abc.f137.mp4", "abc.f140.m4a"}));
  ASSERT_EQ(plan.files.size(), 2u);
  EXPECT_EQ(plan.files[0].role, StreamRole::video);
  EXPECT_EQ(plan.files[0].codec, "avc1");
  EXPECT_EQ(plan.files[1].role, StreamRole::audio);
  EXPECT_EQ(plan.files[1].codec, "mp4a.40.2");
  EXPECT_EQ(plan.files[1].ext, "m4a");
  EXPECT_EQ(plan.streams[0].url, "https://cdn.site.test/137");
  EXPECT_EQ(plan.streams[0].page_url, "https://www.site.test/watch");
  EXPECT_FALSE(plan.streams[0].optional);
  EXPECT_EQ(plan.output, "/videos/My Video [abc].mp4");
  EXPECT_EQ(plan.duration, 60);
  EXPECT_EQ(plan.section, std::nullopt);
  EXPECT_EQ(plan.container, records::Container::mp4);
  EXPECT_TRUE(plan.remove_inputs);
}

// A choice may name three formats at once; the one in format_id leads, so the order is 18, 137,
// 140.
TEST(PlanForChoice, AllThreeIdsMuxedFirst) {
  Choice c = video_choice();
  c.format_id = "18";
  const AcceleratedPlan plan = accelerated(two_stream_video(), c, quiet_options());
  EXPECT_EQ(names(plan), (std::vector<std::string>{"abc.f18.mp4", "abc.f137.mp4", "abc.f140.m4a"}));
  EXPECT_EQ(plan.streams[0].role, StreamRole::muxed);
}

// A size from filesize counts as exact and one from filesize_approx does not, and the flag keeps
// the two apart for later users of the plan.
TEST(PlanForChoice, StreamSizes) {
  VideoInfo v = two_stream_video();
  v.formats[0].filesize = 1000;
  v.formats[0].http_chunk_size = 10485760;
  v.formats[1].filesize_approx = 500;
  const AcceleratedPlan plan = accelerated(v, video_choice(), quiet_options());
  EXPECT_EQ(plan.streams[0].size, 1000u);
  EXPECT_TRUE(plan.streams[0].size_exact);
  EXPECT_EQ(plan.streams[0].chunk_size, 10485760u);
  EXPECT_EQ(plan.streams[1].size, 500u);
  EXPECT_FALSE(plan.streams[1].size_exact);
}

TEST(PlanForChoice, AudioChoiceOfAMuxedFormat) {
  Choice c;
  c.kind = ChoiceKind::audio;
  c.audio_format_id = "18";
  c.container = records::Container::webm;
  OutputOptions o = quiet_options();
  o.embed_subtitles = true;
  o.write_subtitles = true;
  const AcceleratedPlan plan = accelerated(two_stream_video(), c, o);
  EXPECT_EQ(names(plan), (std::vector<std::string>{"abc.f18.mp4"}));
  EXPECT_EQ(plan.streams[0].role, StreamRole::muxed);
  ASSERT_TRUE(plan.audio_extract);
  EXPECT_EQ(plan.audio_extract->source_codec, "mp4a.40.2");
  // The webm asked for in the choice does not carry over to an audio choice, and the subtitles
  // switched on above are dropped as well. The output ends in mp3 because the choice leaves its
  // audio format at the default.
  EXPECT_EQ(plan.container, records::Container::mp4);
  EXPECT_FALSE(plan.embed_subtitles);
  EXPECT_FALSE(plan.write_subtitles);
  EXPECT_EQ(plan.output, "/videos/My Video [abc].mp3");
}

// The choice's own rate goes before the one in the options: 192 applies until 128 is set. The
// options' rate is for mp3, so opus without a rate of its own gets none.
TEST(PlanForChoice, AudioBitRates) {
  Choice c;
  c.kind = ChoiceKind::audio;
  c.audio_format_id = "140";
  OutputOptions o = quiet_options();
  o.mp3_bitrate_kbps = 192;
  EXPECT_EQ(accelerated(two_stream_video(), c, o).audio_bitrate_kbps, 192u);
  c.audio_bitrate_kbps = 128;
  EXPECT_EQ(accelerated(two_stream_video(), c, o).audio_bitrate_kbps, 128u);
  c.audio_bitrate_kbps.reset();
  c.audio_format = AudioFormat::opus;
  const AcceleratedPlan opus = accelerated(two_stream_video(), c, o);
  EXPECT_EQ(opus.audio_bitrate_kbps, std::nullopt);
  EXPECT_EQ(opus.audio_format, AudioFormat::opus);
  EXPECT_EQ(opus.streams.at(0).role, StreamRole::audio);
}

// Slash and colon become underscores, and an empty extension becomes bin. For the audio file,
// "abc.f140", a dot and ".._x" give abc.f140..._x. The cleaning is for the name alone: the ext
// fields keep the raw text.
TEST(PlanForChoice, OddFormatIdsAndExtensionsStayOneNameInTheFolder) {
  VideoInfo v = two_stream_video();
  v.formats[0].format_id = "hls/1080:a";
  v.formats[0].ext = "";
  v.formats[1].ext = "../x";
  Choice c = video_choice();
  // The choice must follow the renamed format, or the plan would be refused as not found.
  c.video_format_id = "hls/1080:a";
  AcceleratedPlan plan = accelerated(v, c, quiet_options());
  EXPECT_EQ(names(plan), (std::vector<std::string>{"abc.fhls_1080_a.bin", "abc.f140..._x"}));
  EXPECT_EQ(plan.streams[0].ext, "");
  EXPECT_EQ(plan.files[1].ext, "../x");
  // After moving to a new folder, a parent equal to that folder shows that no separator was left
  // in a name.
  rebase_plan_files(plan, "/work/job");
  for (const PlannedFile& file : plan.files) {
    ASSERT_TRUE(file.path);
    EXPECT_EQ(file.path->parent_path(), "/work/job") << *file.path;
  }
}

TEST(PlanForChoice, StemOfAnIdOfOddCharacters) {
  VideoInfo v = two_stream_video();
  // Replacement goes by character and not by byte: two slashes and one é, which is two bytes in
  // UTF-8, give three underscores.
  v.id = "//é";
  EXPECT_EQ(names(accelerated(v, video_choice(), quiet_options())).at(0), "___.f137.mp4");
  // An empty id would leave the name starting with a dot, so the word video stands in for it.
  v.id.clear();
  EXPECT_EQ(names(accelerated(v, video_choice(), quiet_options())).at(0), "video.f137.mp4");
}

// Carries chapters, a YouTube extractor and a thumbnail, but no subtitle tracks despite its name;
// the section test adds those itself.
VideoInfo subtitled_video() {
  VideoInfo v = two_stream_video();
  v.chapters = {records::Chapter{}};
  v.extractor = "YouTube";
  v.thumbnail = "https://i.site.test/vi/abc/maxresdefault.webp?v=2";
  return v;
}

// Everything that a section must drop is switched on first, so that its absence means something.
// Seconds 10 to 25 give a length of 15, which also replaces the video's duration of 60. Thumbnail
// and metadata do not depend on time and remain.
TEST(PlanForChoice, ASectionLeavesOutSubtitlesChaptersAndMarking) {
  VideoInfo v = subtitled_video();
  v.subtitles = {SubtitleTrack{"en", std::nullopt, false, {SubtitleFormat{"vtt", "https://s.test/en.vtt", std::nullopt}}}};
  OutputOptions o = quiet_options();
  o.embed_subtitles = o.write_subtitles = true;
  o.embed_thumbnail = true;
  o.embed_metadata = true;
  o.sponsorblock.mode = records::SponsorBlockMode::mark;
  o.section = records::Section{10, 25};
  const AcceleratedPlan plan = accelerated(v, video_choice(), o);
  EXPECT_EQ(names(plan), (std::vector<std::string>{"abc.f137.mp4", "abc.f140.m4a", "abc.thumb.webp"}));
  ASSERT_TRUE(plan.section);
  EXPECT_EQ(plan.section->start, 10);
  EXPECT_EQ(plan.section->length, 15);
  EXPECT_EQ(plan.section->main_start, 0);
  EXPECT_EQ(plan.section->audio_start, 0);
  EXPECT_EQ(plan.duration, 15);
  EXPECT_TRUE(plan.chapters.empty());
  EXPECT_EQ(plan.sponsor_query, std::nullopt);
  EXPECT_FALSE(plan.embed_subtitles || plan.write_subtitles || plan.embed_chapters);
  EXPECT_TRUE(plan.metadata);
  // The thumbnail comes last and is optional, unlike the video stream.
  EXPECT_TRUE(plan.streams.back().optional);
}

// A sponsor query needs the mark mode, a YouTube extractor and at least one category. The later
// checks take away the extractor and then the categories, and either loss is enough to drop it.
TEST(PlanForChoice, ChaptersAndMarkingWithoutASection) {
  OutputOptions o = quiet_options();
  o.sponsorblock.mode = records::SponsorBlockMode::mark;
  const AcceleratedPlan plan = accelerated(subtitled_video(), video_choice(), o);
  EXPECT_EQ(plan.chapters.size(), 1u);
  ASSERT_TRUE(plan.sponsor_query);
  EXPECT_EQ(plan.sponsor_query->video_id, "abc");
  VideoInfo other = subtitled_video();
  other.extractor = "vimeo";
  EXPECT_EQ(accelerated(other, video_choice(), o).sponsor_query, std::nullopt);
  o.sponsorblock.categories.clear();
  EXPECT_EQ(accelerated(subtitled_video(), video_choice(), o).sponsor_query, std::nullopt);
}

// The names list just the subtitle files; the test puts the two media files in front of them.
struct SubtitleCase {
  const char* label;
  std::vector<SubtitleTrack> tracks;
  std::vector<std::string> langs;
  bool auto_subtitles;
  std::vector<std::string> names;
};

void PrintTo(const SubtitleCase& c, std::ostream* out) { *out << c.label; }

SubtitleTrack track(std::string lang, bool automatic, std::vector<SubtitleFormat> formats) {
  return SubtitleTrack{std::move(lang), std::nullopt, automatic, std::move(formats)};
}
const SubtitleFormat kVtt{"vtt", "https://s.test/a.vtt", std::nullopt};
const SubtitleFormat kSrt{"srt", "https://s.test/a.srt", std::nullopt};

// An automatic track is taken when it is wanted and no manual track fits: en picks the manual
// en-US over the automatic en, and all leaves the automatic en out. A language may be a pattern,
// and naming it twice yields one file. In hls_only the four formats fail in turn for an m3u8
// address, an m3u8 protocol, the ttml type and an ftp address.
const SubtitleCase kSubtitleCases[] = {
    {"auto_en_chosen", {track("en", true, {kVtt})}, {"en"}, true, {"abc.en.auto.vtt"}},
    {"auto_en_not_wanted", {track("en", true, {kVtt})}, {"en"}, false, {}},
    {"auto_en_orig", {track("en-orig", true, {kVtt})}, {"en.*"}, true, {"abc.en-orig.auto.vtt"}},
    {"manual_first", {track("en", true, {kVtt}), track("en-US", false, {kVtt})}, {"en"}, true, {"abc.en-US.vtt"}},
    {"twice_once", {track("en", false, {kVtt})}, {"en", "en"}, false, {"abc.en.vtt"}},
    {"all", {track("de", false, {kVtt}), track("en", true, {kVtt}), track("fr", false, {kSrt})}, {"all"}, true,
     {"abc.de.vtt", "abc.fr.srt"}},
    {"hls_only",
     {track("en", false,
            {SubtitleFormat{"vtt", "https://s.test/a.m3u8", std::nullopt},
             SubtitleFormat{"vtt", "https://s.test/a.vtt", "m3u8_native"}, SubtitleFormat{"ttml", "https://s.test/a.ttml", std::nullopt},
             SubtitleFormat{"vtt", "ftp://s.test/a.vtt", std::nullopt}})},
     {"en"}, false, {}},
    {"vtt_over_srt", {track("en", false, {kSrt, kVtt})}, {"en"}, false, {"abc.en.vtt"}},
    {"odd_lang", {track("a/b:c", false, {kVtt})}, {"all"}, false, {"abc.a_b_c.vtt"}},
};

class SubtitleStreamTest : public ::testing::TestWithParam<SubtitleCase> {};

TEST_P(SubtitleStreamTest, ChoosesTracksAndFiles) {
  const SubtitleCase& c = GetParam();
  VideoInfo v = two_stream_video();
  v.subtitles = c.tracks;
  OutputOptions o = quiet_options();
  o.write_subtitles = true;
  o.sub_langs = c.langs;
  o.auto_subtitles = c.auto_subtitles;
  std::vector<std::string> expected{"abc.f137.mp4", "abc.f140.m4a"};
  expected.insert(expected.end(), c.names.begin(), c.names.end());
  const AcceleratedPlan plan = accelerated(v, video_choice(), o);
  EXPECT_EQ(names(plan), expected);
  // Indexes 0 and 1 are the video and audio streams, so the subtitles start at 2.
  for (std::size_t i = 2; i < plan.streams.size(); ++i) {
    EXPECT_EQ(plan.streams[i].role, StreamRole::subtitle);
    EXPECT_TRUE(plan.streams[i].optional);
    EXPECT_EQ(plan.files[i].language, plan.streams[i].language);
  }
}

INSTANTIATE_TEST_SUITE_P(Subtitles, SubtitleStreamTest, ::testing::ValuesIn(kSubtitleCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The query and the fragment are cut off before the extension is read, so a.png#x.webp gives png.
// Case is folded, and an unlisted type such as gif or a missing extension falls back to jpg.
TEST(ThumbnailExtension, TakesKnownImageExtensions) {
  EXPECT_EQ(thumbnail_extension("https://i.test/vi/x/maxresdefault.webp?v=2"), "webp");
  EXPECT_EQ(thumbnail_extension("https://i.test/hq.JPG"), "jpg");
  EXPECT_EQ(thumbnail_extension("https://i.test/a.gif"), "jpg");
  EXPECT_EQ(thumbnail_extension("https://i.test/a.png#x.webp"), "png");
  EXPECT_EQ(thumbnail_extension("https://i.test/vi/x/default"), "jpg");
  EXPECT_EQ(thumbnail_extension("https://i.test/a.jpeg"), "jpeg");
}

// In UTF-8 é takes two bytes, so chars(2000) is 4000 bytes long and a limit counted in bytes would
// fail the description test.
std::string chars(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "é";
  return out;
}

TEST(PlanForChoice, MetadataAndDescriptionLength) {
  VideoInfo v = two_stream_video();
  v.uploader.reset();
  v.channel = "Chan";
  v.upload_date = "20240131";
  OutputOptions o = quiet_options();
  o.embed_metadata = true;
  // Longer than the limit even after trimming: 2500 characters are cut to 2000, and the ellipsis
  // is added on top of them.
  v.description = "  " + chars(2500) + "\n";
  auto plan = accelerated(v, video_choice(), o);
  ASSERT_TRUE(plan.metadata);
  EXPECT_EQ(plan.metadata->description, chars(2000) + "\u2026");
  EXPECT_EQ(plan.metadata->artist, "Chan");
  EXPECT_EQ(plan.metadata->title, "My Video");
  EXPECT_EQ(plan.metadata->date, "20240131");
  EXPECT_EQ(plan.metadata->comment, "https://www.site.test/watch");
  // With its spaces this is 2002 characters, yet no ellipsis is expected, so trimming has to come
  // before the length is measured.
  v.description = " " + chars(2000) + " ";
  EXPECT_EQ(accelerated(v, video_choice(), o).metadata->description, chars(2000));
}

// With no page address there is no site to tie the context's cookies to, so the stream gets no
// headers; the page address and the metadata comment are absent and not empty strings.
TEST(PlanForChoice, EmptyPageAddressSendsNoContextCookies) {
  VideoInfo v = two_stream_video();
  v.webpage_url.clear();
  OutputOptions o = quiet_options();
  o.embed_metadata = true;
  RequestContext context;
  context.cookies = "sid=1";
  const VideoDownloadPlan result = plan_for_choice(v, video_choice(), o, context, std::nullopt, false, 4);
  // std::get throws if the plan was refused, which fails the test at this point.
  const auto& plan = std::get<AcceleratedPlan>(result);
  EXPECT_EQ(plan.streams[0].page_url, std::nullopt);
  EXPECT_EQ(plan.metadata->comment, std::nullopt);
  EXPECT_TRUE(plan.streams[0].headers.empty());
  EXPECT_FALSE(plan.remove_inputs);
}

// The same options go to a plain video and to a live one, which gives one plan of either kind. The
// section, metadata and referer fill optional parts of the direct plan, so the comparison covers
// those too.
TEST(VideoDownloadPlanJson, BothWaysReadBack) {
  OutputOptions o = quiet_options();
  o.embed_metadata = true;
  o.section = records::Section{10, 25};
  RequestContext context;
  context.referer = "https://www.site.test/";
  const VideoDownloadPlan direct = plan_for_choice(two_stream_video(), video_choice(), o, context, std::nullopt, true, 4);
  VideoInfo live = two_stream_video();
  live.is_live = true;
  const VideoDownloadPlan tool = plan_for_choice(live, video_choice(), o, context, std::nullopt, true, 4);
  for (const VideoDownloadPlan& plan : {direct, tool}) {
    auto text = json::write_text(plan);
    ASSERT_TRUE(text);
    // The way key must come first in the text and name the kind of plan.
    EXPECT_TRUE(text->starts_with(std::holds_alternative<AcceleratedPlan>(plan) ? R"({"way":"accelerated",)"
                                                                               : R"({"way":"ytdlp",)"))
        << *text;
    auto back = json::read_text<VideoDownloadPlan>(*text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, plan);
  }
}

}  // namespace
}  // namespace nuvex::video::plan
