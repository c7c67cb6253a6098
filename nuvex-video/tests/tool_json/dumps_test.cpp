/*
 * Checks single fields of the records read from stored yt-dlp output. Each test calls read_dump,
 * which loads the file through dump_text and reads it twice, straight from the text and by way of
 * a parsed tree, so both readers must agree before the test's own checks begin. A dump that cannot
 * be read gives an empty record, and the size assertions then end a test before it indexes into a
 * list. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"

namespace nuvex::video::tool_json {
namespace {

// A dump under dumps/: captured from yt-dlp by testing/video_fixtures/capture-dumps, or written
// by hand for what the generic extractor never gives.
std::string dump_text(std::string_view name) {
  // The path starts at the source tree, so the tests do not depend on the working directory.
  const auto path = std::filesystem::path(VANDU_SOURCE_DIR) / "nuvex-video/tests/tool_json/dumps" / name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // A file that did not open has its fail bit set and is neither good nor at its end, so the
  // message names the path. An empty file passes here and fails later, in the reader.
  EXPECT_TRUE(in.good() || in.eof()) << path;
  return s.str();
}

RawInfo read_dump(std::string_view name) {
  const std::string text = dump_text(name);
  auto r = info_record_from_text(text);
  EXPECT_TRUE(r.has_value()) << name << ": " << r.error().message();
  // The failure is already recorded. The empty record lets the caller go on without touching a
  // missing value.
  if (!r) return {};
  auto tree = json::parse(text);
  EXPECT_TRUE(tree.has_value()) << name;
  if (tree) {
    // The comparison uses up the tree but only looks at the record, which is still whole when it
    // is returned below.
    EXPECT_EQ(info_record_from_value(std::move(*tree)), *r) << name << " reads differently from its tree";
  }
  return std::move(*r);
}

TEST(CapturedDumps, SubtitlePageListsDeBeforeEn) {
  const RawInfo info = read_dump("subtitle_page.json");
  EXPECT_EQ(info.type, "video");
  EXPECT_EQ(info.extractor, "html5");
  // Two languages must be present before the second one is reached through std::next.
  ASSERT_EQ(info.subtitles.size(), 2u);
  EXPECT_EQ(info.subtitles.begin()->first, "de");
  EXPECT_EQ(std::next(info.subtitles.begin())->first, "en");
  ASSERT_EQ(info.subtitles.at("en").size(), 1u);
  EXPECT_EQ(info.subtitles.at("en")[0].url, "http://127.0.0.1:8000/en.vtt");
  EXPECT_EQ(info.subtitles.at("en")[0].ext, "vtt");
  EXPECT_EQ(info.thumbnail, "http://127.0.0.1:8000/poster.jpg");
  ASSERT_EQ(info.formats.size(), 1u);
  EXPECT_EQ(info.formats[0].url, "http://127.0.0.1:8000/clip.mp4");
  EXPECT_EQ(info.formats[0].protocol, "http");
}

TEST(CapturedDumps, PlaylistPageGivesTwoEntries) {
  const RawInfo info = read_dump("two_videos_playlist.json");
  EXPECT_EQ(info.type, "playlist");
  // An assertion rather than an expectation, because the lines below index both entries.
  ASSERT_EQ(info.entries.size(), 2u);
  EXPECT_EQ(info.entries[0].id, "two_videos-1");
  EXPECT_EQ(info.entries[1].id, "two_videos-2");
  ASSERT_EQ(info.entries[1].formats.size(), 1u);
  EXPECT_EQ(info.entries[1].formats[0].url, "http://127.0.0.1:8000/short.mp4");
}

// The two formats of the on-demand manifest: plain files, no fragments.
void expect_two_plain_dash_formats(const RawInfo& info) {
  // ASSERT_EQ needs a function that returns void, and a failure here leaves only this helper: the
  // calling test still runs its remaining checks.
  ASSERT_EQ(info.formats.size(), 2u);
  for (const RawFormat& f : info.formats) {
    EXPECT_EQ(f.protocol, "http") << *f.format_id;
    EXPECT_FALSE(f.fragments.has_value()) << *f.format_id;
    EXPECT_EQ(f.manifest_url, "http://127.0.0.1:8000/dash/manifest.mpd");
  }
  EXPECT_EQ(info.formats[0].url, "http://127.0.0.1:8000/dash/audio.m4a");
  // The audio format carries the text "none" as its video codec; an absent field would not compare
  // equal.
  EXPECT_EQ(info.formats[0].vcodec, "none");
  EXPECT_EQ(info.formats[1].url, "http://127.0.0.1:8000/dash/video.mp4");
  EXPECT_EQ(info.formats[1].width, 320.0);
}

TEST(CapturedDumps, DashManifestGivesTwoHttpFormats) { expect_two_plain_dash_formats(read_dump("dash_on_demand.json")); }

TEST(CapturedDumps, JsonLdPageGivesDurationChaptersAndTheManifestsFormats) {
  const RawInfo info = read_dump("json_ld_dash.json");
  expect_two_plain_dash_formats(info);
  EXPECT_EQ(info.duration, 6.0);
  EXPECT_EQ(info.upload_date, "20240305");
  EXPECT_EQ(info.title, "Test pattern in parts");
  ASSERT_EQ(info.chapters.size(), 2u);
  // The members are start, end and title. The first chapter ends at 2.0, where the second starts,
  // and the last one ends at 6.0, the duration checked above.
  EXPECT_EQ(info.chapters[0], (RawChapter{0.0, 2.0, "Pattern"}));
  EXPECT_EQ(info.chapters[1], (RawChapter{2.0, 6.0, "Tone"}));
}

TEST(CapturedDumps, HlsMasterGivesTwoNativeFormats) {
  const RawInfo info = read_dump("hls_two_variants.json");
  ASSERT_EQ(info.formats.size(), 2u);
  for (const RawFormat& f : info.formats) EXPECT_EQ(f.protocol, "m3u8_native");
  EXPECT_EQ(info.formats[0].height, 120.0);
  EXPECT_EQ(info.formats[1].height, 240.0);
}

TEST(HandWrittenDumps, DrmAndHdrFormats) {
  const RawInfo info = read_dump("drm_and_hdr_formats.json");
  ASSERT_EQ(info.formats.size(), 3u);
  EXPECT_EQ(info.formats[0].has_drm, true);
  EXPECT_EQ(info.formats[1].has_drm, true);
  ASSERT_TRUE(info.formats[1].fragments.has_value());
  // The fragments are held as a JSON value, so the list has to be asked for before it can be
  // counted.
  EXPECT_EQ(info.formats[1].fragments->as_array()->size(), 2u);
  EXPECT_EQ(info.formats[2].dynamic_range, "HDR10");
  // An explicit false is kept apart from an absent flag, which would fail this comparison.
  EXPECT_EQ(info.formats[2].has_drm, false);
  ASSERT_TRUE(info.formats[2].downloader_options.has_value());
  // 10485760 is 10 * 1024 * 1024; the record holds it as a floating-point number.
  EXPECT_EQ(info.formats[2].downloader_options->http_chunk_size, 10485760.0);
}

TEST(HandWrittenDumps, LiveStream) {
  const RawInfo info = read_dump("live_stream.json");
  EXPECT_EQ(info.is_live, true);
  EXPECT_EQ(info.live_status, "is_live");
  // A live stream has no duration at all, which is not the same as a duration of zero.
  EXPECT_FALSE(info.duration.has_value());
  ASSERT_EQ(info.formats.size(), 2u);
  EXPECT_EQ(info.formats[0].http_headers.at("Referer"), "http://127.0.0.1:8000/live.html");
}

TEST(HandWrittenDumps, OddKindsBecomeAbsentOrConverted) {
  const RawInfo info = read_dump("odd_kinds.json");
  EXPECT_EQ(info.id, "1234567");
  EXPECT_EQ(info.title, "2024");
  EXPECT_EQ(info.duration, 93.5);
  EXPECT_EQ(info.playlist_index, 2.0);
  EXPECT_EQ(info.is_live, false);
  EXPECT_EQ(info.upload_date, "20240101");
  EXPECT_EQ(info.artists, (std::vector<std::string>{"Band", "Singer"}));
  EXPECT_TRUE(info.creators.empty());
  ASSERT_EQ(info.thumbnails.size(), 1u);
  EXPECT_EQ(info.thumbnails[0], (RawThumbnail{"http://127.0.0.1:8000/t.jpg", 640.0, 360.0, -1.0}));
  ASSERT_EQ(info.chapters.size(), 2u);
  EXPECT_EQ(info.chapters[1], (RawChapter{10.0, 20.5, "Second"}));
  ASSERT_EQ(info.subtitles.size(), 2u);
  EXPECT_EQ(info.subtitles.at("en").size(), 1u);
  // The language stays in the map with an empty list; if it had been dropped, at() would throw.
  EXPECT_TRUE(info.subtitles.at("xx").empty());
  EXPECT_TRUE(info.automatic_captions.empty());
  EXPECT_EQ(info.http_headers, (HeaderMap{{"Accept", "*/*"}, {"X-Count", "3"}}));
  ASSERT_EQ(info.formats.size(), 1u);  // the first is refused for its downloader_options
  // Index 0 is the first format that was kept, not the first one in the dump.
  EXPECT_EQ(info.formats[0].format_id, "22");
  EXPECT_EQ(info.formats[0].fps, 30.0);
  EXPECT_TRUE(info.entries.empty());
  EXPECT_FALSE(info.protocol.has_value());
  EXPECT_FALSE(info.ext.has_value());
}

TEST(HandWrittenDumps, MultiVideoEntriesNest) {
  const RawInfo info = read_dump("multi_video_entries.json");
  EXPECT_EQ(info.type, "multi_video");
  ASSERT_EQ(info.entries.size(), 2u);
  EXPECT_EQ(info.entries[0].duration, 60.0);
  EXPECT_EQ(info.entries[1].ie_key, "Generic");
  ASSERT_EQ(info.entries[1].entries.size(), 1u);
  // Entries are records themselves, so the inner list is read by the same rules as the outer one.
  EXPECT_EQ(info.entries[1].entries[0].id, "mv-2-a");
}

}  // namespace
}  // namespace nuvex::video::tool_json
