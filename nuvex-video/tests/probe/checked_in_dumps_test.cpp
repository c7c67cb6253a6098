/*
 * Builds probes from checked-in yt-dlp dumps with probe_from_ytdlp_json and compares the records
 * with hand-written expectations, without starting the tool. A dump name goes through
 * probe_of_dump, which reads and converts the file, and for a single video on through
 * video_of_dump, which insists on that alternative. The choices are then flattened by rows into
 * strings, so that one vector comparison covers their order, labels, stream ids and speed flag
 * together. The last test takes its files from the folder itself, so a newly added dump gets the
 * write-and-read-back check without being named here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"

namespace nuvex::video::probe {
namespace {

using records::Choice;
using records::PlaylistInfo;
using records::VideoInfo;

// A dump the tool printed for one of the served test pages (nuvex-video/tests/tool_json/dumps/).
records::Probe probe_of_dump(std::string_view name) {
  const auto path = std::filesystem::path(VANDU_SOURCE_DIR) / "nuvex-video/tests/tool_json/dumps" / name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto probe = probe_from_ytdlp_json(text.str());
  // The text after << is evaluated only when the expectation fails, so error() is not reached on a
  // good probe. EXPECT is used because ASSERT returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_TRUE(probe) << name << ": " << probe.error().message();
  // After a failure the caller gets a default Probe, and its own checks then fail as well instead
  // of reading an absent value.
  return probe ? std::move(*probe) : records::Probe{};
}

VideoInfo video_of_dump(std::string_view name) {
  records::Probe probe = probe_of_dump(name);
  const auto* video = std::get_if<VideoInfo>(&probe);
  EXPECT_NE(video, nullptr) << name;
  // The record is copied out because the pointer leads into the local probe, which ends with this
  // function.
  return video != nullptr ? *video : VideoInfo{};
}

// Each row: id, label, sub-label, the stream ids and whether the engine can fetch it.
std::vector<std::string> rows(const VideoInfo& video) {
  std::vector<std::string> out;
  for (const Choice& c : video.choices) {
    std::string s = c.id + " | " + c.label + " | " + c.sub_label;
    // An id is added only when it is set, so a row also pins which ids are absent: v= with a= is a
    // pair of separate files, f= a single stream.
    if (c.video_format_id) s += " | v=" + *c.video_format_id;
    if (c.audio_format_id) s += " | a=" + *c.audio_format_id;
    if (c.format_id) s += " | f=" + *c.format_id;
    if (c.accelerable) s += " | fast";
    out.push_back(s);
  }
  return out;
}

// The four audio rows made from one source, each with its own sub-label ending.
std::vector<std::string> audio_rows_from_muxed(const std::string& id) {
  // For id "0" the first row reads "a-mp3 | Audio · MP3 320 kbps | mp3 | f=0 | fast". The source
  // carries picture and sound together, so it is named by f= and the M4A row states a rate instead
  // of "original AAC".
  return {"a-mp3 | Audio · MP3 320 kbps | mp3 | f=" + id + " | fast", "a-m4a | Audio · M4A (AAC 256 kbps) | m4a | f=" + id + " | fast",
          "a-opus | Audio · Opus (160 kbps) | opus | f=" + id + " | fast", "a-flac | Audio · FLAC (lossless container) | flac | f=" + id + " | fast"};
}

TEST(CheckedInDumps, TheVideoElementPageIsOneOriginalFileWithTwoSubtitleTracksAndItsPoster) {
  const VideoInfo v = video_of_dump("subtitle_page.json");
  std::vector<std::string> expected{"vbest | Original quality | MP4 | f=0 | fast"};
  for (auto& row : audio_rows_from_muxed("0")) expected.push_back(row);
  EXPECT_EQ(rows(v), expected);
  // ASSERT stops the test here on a wrong count, since the indexing below would otherwise run past
  // the end.
  ASSERT_EQ(v.subtitles.size(), 2U);
  EXPECT_EQ(v.subtitles[0].lang, "de");
  EXPECT_EQ(v.subtitles[1].lang, "en");
  EXPECT_EQ(v.subtitles[1].formats.at(0).url, "http://127.0.0.1:8000/en.vtt");
  EXPECT_EQ(v.thumbnail, "http://127.0.0.1:8000/poster.jpg");
  EXPECT_EQ(v.webpage_url, "http://127.0.0.1:8000/video.html");
  EXPECT_EQ(v.extractor, "html5");
  EXPECT_FALSE(v.has_drm);
}

TEST(CheckedInDumps, TheDashPagePairsItsVideoAndAudioFiles) {
  const VideoInfo v = video_of_dump("dash_on_demand.json");
  // The page has a separate audio file, so the audio rows name it with a= and leave the video file
  // alone, and M4A is offered as the original AAC.
  EXPECT_EQ(rows(v), (std::vector<std::string>{"v240p | 240p · H.264 | MP4 | v=video | a=audio | fast",
                                               "a-mp3 | Audio · MP3 320 kbps | mp3 | a=audio | fast",
                                               "a-m4a | Audio · M4A (original AAC) | m4a | a=audio | fast",
                                               "a-opus | Audio · Opus (160 kbps) | opus | a=audio | fast",
                                               "a-flac | Audio · FLAC (lossless container) | flac | a=audio | fast"}));
}

// Sizes from the approximate sizes and, for the fixed-rate rows, the duration.
TEST(CheckedInDumps, TheJsonLdPageHasSizesADurationAndChapters) {
  const VideoInfo v = video_of_dump("json_ld_dash.json");
  // The fixed-rate sizes follow from the six seconds checked below: 320 kbps x 6 s / 8 is 240 KB
  // for MP3, and 160 kbps x 6 s / 8 is 120 KB for Opus. FLAC has no fixed rate and shows no size.
  EXPECT_EQ(rows(v), (std::vector<std::string>{"v240p | 240p · H.264 | MP4 · ~280 KB | v=video | a=audio | fast",
                                               "a-mp3 | Audio · MP3 320 kbps | mp3 · ~240 KB | a=audio | fast",
                                               "a-m4a | Audio · M4A (original AAC) | m4a · ~49.2 KB | a=audio | fast",
                                               "a-opus | Audio · Opus (160 kbps) | opus · ~120 KB | a=audio | fast",
                                               "a-flac | Audio · FLAC (lossless container) | flac | a=audio | fast"}));
  EXPECT_EQ(v.duration, 6.0);
  ASSERT_EQ(v.chapters.size(), 2U);
  EXPECT_EQ(v.chapters[0], (records::Chapter{0, 2, "Pattern"}));
  EXPECT_EQ(v.chapters[1], (records::Chapter{2, 6, "Tone"}));
}

TEST(CheckedInDumps, TheHlsPageGivesTwoRowsTheEngineCannotFetch) {
  const VideoInfo v = video_of_dump("hls_two_variants.json");
  // No row ends in "fast", which is how rows shows that accelerable is false.
  EXPECT_EQ(rows(v), (std::vector<std::string>{"v240p | 240p · H.264 | MP4 | f=400", "v120p | 120p · H.264 | MP4 | f=235",
                                               "a-mp3 | Audio · MP3 320 kbps | mp3 | f=400",
                                               "a-m4a | Audio · M4A (AAC 256 kbps) | m4a | f=400",
                                               "a-opus | Audio · Opus (160 kbps) | opus | f=400",
                                               "a-flac | Audio · FLAC (lossless container) | flac | f=400"}))
      << "the audio rows take the muxed stream of the higher rate (its audio rate 0 counts as none, so tbr)";
}

TEST(CheckedInDumps, ThePlaylistPageIsAPlaylistOfTwoEntries) {
  const records::Probe probe = probe_of_dump("two_videos_playlist.json");
  const auto* playlist = std::get_if<PlaylistInfo>(&probe);
  ASSERT_NE(playlist, nullptr);
  ASSERT_EQ(playlist->entries.size(), 2U);
  EXPECT_EQ(playlist->entries[0].id, "two_videos-1");
  EXPECT_EQ(playlist->entries[1].id, "two_videos-2");
}

TEST(CheckedInDumps, EveryDumpBuildsAProbeThatReadsBackAsWritten) {
  // The iterator gives no fixed order, so the messages carry the path. The first ASSERT that fails
  // ends the walk, and later dumps are then not checked.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VANDU_SOURCE_DIR) / "nuvex-video/tests/tool_json/dumps")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto probe = probe_from_ytdlp_json(text.str());
    ASSERT_TRUE(probe) << entry.path();
    auto written = json::write_text(*probe);
    ASSERT_TRUE(written) << entry.path();
    // Comparing whole records catches a field that is lost or changed on either the writing or the
    // reading side.
    EXPECT_EQ(json::read_text<records::Probe>(*written), *probe) << entry.path() << " reads back as written";
  }
}

}  // namespace
}  // namespace nuvex::video::probe
