#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-video/choices/codec_family.hpp"
#include "nuvex-video/choices/format_choices.hpp"
#include "nuvex-video/choices/stream_measures.hpp"

namespace nuvex::video::choices {
namespace {

using records::Format;
using records::FormatKind;

// A usable plain HTTPS stream.
Format stream(std::string id, FormatKind kind, std::optional<std::string> vcodec, std::optional<std::string> acodec) {
  Format f;
  f.format_id = std::move(id);
  f.ext = kind == FormatKind::audio ? "m4a" : "mp4";
  f.kind = kind;
  f.vcodec = std::move(vcodec);
  f.acodec = std::move(acodec);
  f.protocol = "https";
  f.url = "https://media.test/" + f.format_id;
  f.usable = true;
  return f;
}

Format picture(std::string id, std::string vcodec, std::uint32_t height, std::optional<double> fps = std::nullopt) {
  Format f = stream(std::move(id), FormatKind::video, std::move(vcodec), std::nullopt);
  f.height = height;
  f.fps = fps;
  return f;
}

Format sound(std::string id, std::string acodec, double abr) {
  Format f = stream(std::move(id), FormatKind::audio, std::nullopt, std::move(acodec));
  f.abr = abr;
  return f;
}

Format with(Format f, const std::function<void(Format&)>& change) {
  change(f);
  return f;
}

// One row as a line: id, label, sub-label, the stream ids and whether it is accelerable.
std::string row_text(const Choice& c) {
  std::string s = c.id + " | " + c.label + " | " + c.sub_label;
  if (c.video_format_id) s += " | v=" + *c.video_format_id;
  if (c.audio_format_id) s += " | a=" + *c.audio_format_id;
  if (c.format_id) s += " | f=" + *c.format_id;
  if (c.accelerable) s += " | fast";
  return s;
}

std::vector<std::string> rows_of(const std::vector<Choice>& choices, records::ChoiceKind kind) {
  std::vector<std::string> out;
  for (const Choice& c : choices) {
    if (c.kind == kind) out.push_back(row_text(c));
  }
  return out;
}

struct ChoicesCase {
  const char* name;
  std::vector<Format> formats;
  Container container;
  PreferredCodec preferred;
  std::vector<std::string> video_rows;
  friend void PrintTo(const ChoicesCase& c, std::ostream* os) { *os << c.name; }
};

class VideoRows : public ::testing::TestWithParam<ChoicesCase> {};

TEST_P(VideoRows, AreBuiltForTheContainerAndCodec) {
  const ChoicesCase& c = GetParam();
  VideoInfo video;
  video.formats = c.formats;
  EXPECT_EQ(rows_of(format_choices(video, c.container, c.preferred), records::ChoiceKind::video), c.video_rows);
}

const Format kAac = sound("aac", "mp4a.40.2", 128);

INSTANTIATE_TEST_SUITE_P(
    Table, VideoRows,
    ::testing::Values(
        ChoicesCase{"frame_rate_before_the_preferred_codec",
                    {picture("h264", "avc1.640028", 1080, 30), picture("vp9", "vp9", 1080, 60), kAac},
                    Container::mp4,
                    VideoCodecFamily::h264,
                    {"v1080p60 | 1080p60 · VP9 | MP4 | v=vp9 | a=aac | fast"}},
        ChoicesCase{"the_preferred_codec_at_one_frame_rate",
                    {picture("vp9", "vp09.00.40.08", 1080, 30), picture("av1", "av01.0.08M.08", 1080, 30), kAac},
                    Container::mp4,
                    VideoCodecFamily::vp9,
                    {"v1080p | 1080p · VP9 | MP4 | v=vp9 | a=aac | fast"}},
        ChoicesCase{"webm_keeps_h264_last_even_when_preferred",
                    {picture("h264", "avc1", 1080, 30), picture("vp9", "vp9", 1080, 30), sound("opus", "opus", 128)},
                    Container::webm,
                    VideoCodecFamily::h264,
                    {"v1080p | 1080p · VP9 | WebM | v=vp9 | a=opus | fast"}},
        ChoicesCase{"hdr_row_before_sdr_row",
                    {picture("sdr", "vp9", 2160), with(picture("hdr", "vp09.02", 2160), [](Format& f) { f.dynamic_range = "HDR10"; }),
                     picture("small", "avc1", 360), kAac},
                    Container::mp4,
                    std::nullopt,
                    {"v2160p-hdr | 2160p · HDR · VP9 | MP4 | v=hdr | a=aac | fast", "v2160p | 2160p · VP9 | MP4 | v=sdr | a=aac | fast",
                     "v360p | 360p · H.264 | MP4 | v=small | a=aac | fast"}},
        ChoicesCase{"sdr_in_any_case_and_absent_are_sdr_an_empty_range_is_not",
                    {with(picture("upper", "avc1", 720), [](Format& f) { f.dynamic_range = "SDR"; }),
                     with(picture("mixed", "avc1", 480), [](Format& f) { f.dynamic_range = "sDr"; }), picture("absent", "avc1", 360),
                     with(picture("empty", "avc1", 240), [](Format& f) { f.dynamic_range = ""; })},
                    Container::mp4,
                    std::nullopt,
                    {"v720p | 720p · H.264 | MP4 | v=upper | fast", "v480p | 480p · H.264 | MP4 | v=mixed | fast",
                     "v360p | 360p · H.264 | MP4 | v=absent | fast", "v240p-hdr | 240p · HDR · H.264 | MP4 | v=empty | fast"}},
        ChoicesCase{"frame_rate_shown_above_30_5",
                    {picture("a", "avc1", 1080, 30.5), picture("b", "avc1", 720, 30.6)},
                    Container::mp4,
                    std::nullopt,
                    {"v1080p | 1080p · H.264 | MP4 | v=a | fast", "v720p31 | 720p31 · H.264 | MP4 | v=b | fast"}},
        ChoicesCase{"taller_than_4320_is_not_offered",
                    {picture("a", "av01", 4321), picture("b", "av01", 4320)},
                    Container::mp4,
                    std::nullopt,
                    {"v4320p | 4320p · AV1 | MP4 | v=b | fast"}},
        ChoicesCase{"a_bare_direct_file",
                    {with(stream("0", FormatKind::muxed, std::nullopt, std::nullopt), [](Format& f) { f.ext = "webm"; })},
                    Container::mp4,
                    std::nullopt,
                    {"vbest | Original quality | WebM | f=0 | fast"}},
        ChoicesCase{"a_height_note_is_the_label_another_note_is_not",
                    {with(picture("a", "avc1", 1088), [](Format& f) { f.format_note = "1080p"; }),
                     with(picture("b", "avc1", 720), [](Format& f) { f.format_note = "hls-720p"; }),
                     with(picture("c", "avc1", 0), [](Format& f) {
                       f.height.reset();
                       f.format_note = "DASH video";
                     })},
                    Container::mp4,
                    std::nullopt,
                    {"v1088p | 1080p · H.264 | MP4 | v=a | fast", "v720p | 720p · H.264 | MP4 | v=b | fast",
                     "vbest | DASH video · H.264 | MP4 | v=c | fast"}},
        ChoicesCase{"opus_fits_mp4",
                    {picture("vp9", "vp9", 1080), sound("opus", "opus", 160)},
                    Container::mp4,
                    std::nullopt,
                    {"v1080p | 1080p · VP9 | MP4 | v=vp9 | a=opus | fast"}},
        ChoicesCase{"vorbis_only_makes_the_row_mkv",
                    {picture("vp9", "vp9", 1080), sound("vorbis", "vorbis", 160)},
                    Container::mp4,
                    std::nullopt,
                    {"v1080p | 1080p · VP9 | MKV | v=vp9 | a=vorbis | fast"}},
        ChoicesCase{"h264_in_webm_makes_the_row_mkv",
                    {picture("h264", "avc1", 720), sound("opus", "opus", 160)},
                    Container::webm,
                    std::nullopt,
                    {"v720p | 720p · H.264 | MKV | v=h264 | a=opus | fast"}},
        ChoicesCase{"a_muxed_row_carries_only_its_own_id",
                    {with(stream("m", FormatKind::muxed, "avc1", "mp4a.40.2"), [](Format& f) { f.height = 360; }), kAac},
                    Container::mp4,
                    std::nullopt,
                    {"v360p | 360p · H.264 | MP4 | f=m | fast"}},
        ChoicesCase{"with_separate_audio_video_only_beats_muxed",
                    {with(stream("m", FormatKind::muxed, "avc1", "mp4a.40.2"), [](Format& f) { f.height = 360; }),
                     with(picture("v", "avc1", 360), [](Format& f) { f.protocol = "m3u8_native"; f.fragmented = true; }), kAac},
                    Container::mp4,
                    std::nullopt,
                    {"v360p | 360p · H.264 | MP4 | v=v | a=aac"}},
        ChoicesCase{"accelerable_then_bit_rate_then_the_earlier",
                    {with(picture("hls", "avc1", 480), [](Format& f) {
                       f.fragmented = true;
                       f.tbr = 900;
                     }),
                     with(picture("low", "avc1", 480), [](Format& f) { f.tbr = 300; }),
                     with(picture("high", "avc1", 480), [](Format& f) { f.tbr = 600; }),
                     with(picture("same", "avc1", 480), [](Format& f) { f.tbr = 600; })},
                    Container::mp4,
                    std::nullopt,
                    {"v480p | 480p · H.264 | MP4 | v=high | fast"}},
        ChoicesCase{"unusable_and_other_streams_are_never_rows",
                    {with(picture("drm", "avc1", 1080), [](Format& f) { f.usable = false; }),
                     with(stream("pic", FormatKind::other, std::nullopt, std::nullopt), [](Format& f) { f.height = 90; }),
                     picture("ok", "avc1", 144)},
                    Container::mp4,
                    std::nullopt,
                    {"v144p | 144p · H.264 | MP4 | v=ok | fast"}}),
    [](const ::testing::TestParamInfo<ChoicesCase>& info) { return info.param.name; });

TEST(FormatChoices, AProtectedVideoHasNone) {
  VideoInfo video;
  video.formats = {picture("v", "avc1", 720), kAac};
  video.has_drm = true;
  EXPECT_TRUE(format_choices(video, Container::mp4, std::nullopt).empty());
}

TEST(FormatChoices, SizesComeFromTheStreamsOrTheirRatesOverTheDuration) {
  VideoInfo video;
  video.formats = {with(picture("v", "avc1", 720), [](Format& f) { f.tbr = 2000; }),
                   with(picture("w", "avc1", 480), [](Format& f) { f.filesize_approx = 5'000'000; }),
                   with(sound("a", "mp4a.40.2", 128), [](Format& f) { f.filesize = 1'500'000; })};
  EXPECT_EQ(rows_of(format_choices(video, Container::mp4, std::nullopt), records::ChoiceKind::video),
            (std::vector<std::string>{"v720p | 720p · H.264 | MP4 | v=v | a=a | fast", "v480p | 480p · H.264 | MP4 · ~6.5 MB | v=w | a=a | fast"}))
      << "no duration: a rate alone gives no size";
  video.duration = 60;
  const auto choices = format_choices(video, Container::mp4, std::nullopt);
  ASSERT_GE(choices.size(), 2U);
  EXPECT_EQ(choices[0].est_size, 15'000'000U + 1'500'000U) << "2000 kbit/s over 60 s, and the audio's own size";
  EXPECT_EQ(choices[0].sub_label, "MP4 · ~16.5 MB");
}

TEST(SizeText, DecidesTheDecimalOnTheValueBeforeItIsRounded) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases{
      {0, "0 B"},           {999, "999 B"},          {1000, "1.0 KB"},          {1'500'000, "1.5 MB"},
      {150'000'000, "150 MB"}, {99'950'000, "100.0 MB"}, {999'999'999'999'999'999, "1000000 TB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

// The audio rows of one video, with its duration.
std::vector<std::string> audio_rows_of(std::vector<Format> formats, std::optional<double> duration) {
  VideoInfo video;
  video.formats = std::move(formats);
  video.duration = duration;
  return rows_of(format_choices(video, Container::mp4, std::nullopt), records::ChoiceKind::audio);
}

TEST(AudioRows, OriginalStreamsWhenThereAreElseTheSourceAtFixedRates) {
  EXPECT_EQ(audio_rows_of({picture("v", "avc1", 720), with(sound("aac", "mp4a.40.2", 128), [](Format& f) { f.filesize = 2'000'000; }),
                           sound("opus", "opus", 160)},
                          10),
            (std::vector<std::string>{"a-mp3 | Audio · MP3 320 kbps | mp3 · ~400 KB | a=opus | fast",
                                      "a-m4a | Audio · M4A (original AAC) | m4a · ~2.0 MB | a=aac | fast",
                                      "a-opus | Audio · Opus (original) | opus · ~200 KB | a=opus | fast",
                                      "a-flac | Audio · FLAC (lossless container) | flac | a=opus | fast"}))
      << "the higher bit rate is the source; Opus's size is its rate over the duration";
  EXPECT_EQ(audio_rows_of({sound("mp3", "mp3", 128)}, std::nullopt),
            (std::vector<std::string>{"a-mp3 | Audio · MP3 320 kbps | mp3 | a=mp3 | fast", "a-m4a | Audio · M4A (AAC 256 kbps) | m4a | a=mp3 | fast",
                                      "a-opus | Audio · Opus (160 kbps) | opus | a=mp3 | fast",
                                      "a-flac | Audio · FLAC (lossless container) | flac | a=mp3 | fast"}))
      << "no duration: the fixed-rate rows have no size";
}

TEST(AudioRows, OnlyMuxedStreamsGiveTheirIdAsFormatId) {
  const Format low = with(stream("low", FormatKind::muxed, "avc1", "mp4a.40.2"), [](Format& f) { f.abr = 96; f.height = 360; });
  const Format high = with(stream("high", FormatKind::muxed, "avc1", "mp4a.40.2"), [](Format& f) { f.abr = 128; f.height = 240; });
  const auto rows = audio_rows_of({low, high}, std::nullopt);
  ASSERT_EQ(rows.size(), 4U);
  EXPECT_EQ(rows[0], "a-mp3 | Audio · MP3 320 kbps | mp3 | f=high | fast");
  EXPECT_EQ(rows[1], "a-m4a | Audio · M4A (AAC 256 kbps) | m4a | f=high | fast");
}

TEST(AudioRows, ADrcStreamLosesToAnyPlainOneOfTheSameLanguageWeight) {
  const Format drc = with(sound("251-drc", "opus", 320), [](Format& f) { f.filesize = 9; });
  const Format noted = with(sound("140", "mp4a.40.2", 256), [](Format& f) { f.format_note = "medium, DRC"; });
  const Format plain = sound("249", "vorbis", 48);
  VideoInfo video;
  video.formats = {picture("v", "vp9", 720), drc, noted, plain};
  const auto choices = format_choices(video, Container::mkv, std::nullopt);
  ASSERT_EQ(choices.size(), 5U);
  EXPECT_EQ(choices[0].audio_format_id, "249") << "the partner";
  EXPECT_EQ(choices[1].audio_format_id, "249") << "the audio source";
  EXPECT_EQ(choices[3].audio_format_id, "251-drc") << "the one Opus stream is still the original Opus row";
  video.formats.push_back(with(sound("de", "opus", 32), [](Format& f) { f.language_preference = 10; }));
  EXPECT_EQ(format_choices(video, Container::mkv, std::nullopt)[0].audio_format_id, "de") << "language weight comes first";
}

TEST(PreferredCodec, IsTrimmedAndCaseBlind) {
  EXPECT_EQ(parse_preferred_codec(" VP9 "), VideoCodecFamily::vp9);
  EXPECT_EQ(parse_preferred_codec("H264"), VideoCodecFamily::h264);
  EXPECT_EQ(parse_preferred_codec("av1"), VideoCodecFamily::av1);
  EXPECT_EQ(parse_preferred_codec("hevc"), std::nullopt);
  EXPECT_EQ(parse_preferred_codec(""), std::nullopt);
  EXPECT_EQ(parse_preferred_codec(std::nullopt), std::nullopt);
}

TEST(CodecFamilies, FollowThePrefixes) {
  const std::vector<std::pair<std::optional<std::string>, VideoCodecFamily>> video{
      {std::nullopt, VideoCodecFamily::missing}, {"av", VideoCodecFamily::other},   {"AVC1.64001F", VideoCodecFamily::h264},
      {"h.264", VideoCodecFamily::h264},         {"h.265", VideoCodecFamily::other}, {"hvc1", VideoCodecFamily::hevc},
      {"av1", VideoCodecFamily::av1},            {"av1x", VideoCodecFamily::other},  {"vp09.00", VideoCodecFamily::vp9},
      {"vp8", VideoCodecFamily::vp8}};
  for (const auto& [codec, family] : video) EXPECT_EQ(video_codec_family(codec), family) << codec.value_or("<none>");
  const std::vector<std::pair<std::optional<std::string>, AudioCodecFamily>> audio{
      {std::nullopt, AudioCodecFamily::missing}, {"", AudioCodecFamily::other},          {"mp4a.6B", AudioCodecFamily::mp3},
      {"mp4a.40.5", AudioCodecFamily::aac},      {"AAC", AudioCodecFamily::aac},         {"opus", AudioCodecFamily::opus},
      {"ec-3", AudioCodecFamily::eac3},          {"ac-3", AudioCodecFamily::ac3},        {"flac", AudioCodecFamily::flac},
      {"mp3", AudioCodecFamily::mp3},            {"mp3float", AudioCodecFamily::other}};
  for (const auto& [codec, family] : audio) EXPECT_EQ(audio_codec_family(codec), family) << codec.value_or("<none>");
}

TEST(ContainerSetting, IsComparedExactly) {
  EXPECT_EQ(container_from_setting("webm"), Container::webm);
  EXPECT_EQ(container_from_setting("mkv"), Container::mkv);
  EXPECT_EQ(container_from_setting("MKV"), Container::mp4);
  EXPECT_EQ(container_from_setting(" mkv"), Container::mp4);
  EXPECT_EQ(container_from_setting(""), Container::mp4);
}

}  // namespace
}  // namespace nuvex::video::choices
