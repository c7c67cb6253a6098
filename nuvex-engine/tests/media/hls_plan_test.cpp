/*
 * Runs playlist texts through the parser and then the planner, and compares the flat list of
 * downloads that comes out. Init sections appear in that list as items of their own, ahead of the
 * segments that need them. Further tests cover the playlists that are refused, with the exact
 * reason, and the limit on the number of items, which the reader and the planner enforce together.
 */
#include <gtest/gtest.h>

#include <expected>
#include <ostream>
#include <string>

#include "nuvex-engine/media/hls/iv.hpp"
#include "nuvex-engine/media/hls/media_plan.hpp"
#include "support/fixture_text.hpp"
#include "support/plan_rows.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;
using test::RefusalCase;
using test::iv_ending;

// Relative names resolve against this URL: "a.ts" becomes /show/a.ts, while "/keys/k1" starts
// again at the root of the host.
constexpr const char* kPlaylistUrl = "https://cdn.example/show/index.m3u8";

// A parse error is handed on unchanged, so callers compare one error type whichever step refused.
// The planner gets the raw text besides the parsed playlist, and both must come from the same
// string.
std::expected<TrackPlan, EngineError> hls_plan(const std::string& text, bool audio = false,
                                           const char* playlist_url = kPlaylistUrl) {
  auto media = parse_hls_media_playlist(text);
  if (!media) return std::unexpected(media.error());
  return plan_hls_media_playlist("label", audio, text, *media, url::Url::parse(playlist_url).value());
}

// The body must be empty or end with a newline, or the end tag would be glued to its last line.
// The end tag matters because a playlist without it is refused as live.
std::string complete(const std::string& body) { return "#EXTM3U\n#EXT-X-TARGETDURATION:6\n" + body + "#EXT-X-ENDLIST\n"; }

// The path must begin with a slash, as it is appended directly to the host.
std::string at(const char* path) { return std::string("https://cdn.example") + path; }

PlannedSegment seg(const char* path, std::optional<ByteRange> range = std::nullopt,
                   std::optional<SegmentKey> key = std::nullopt) {
  return PlannedSegment{range, at(path), std::move(key)};
}

SegmentKey key(const char* path, Iv iv) { return SegmentKey{at(path), iv}; }

// The segments are listed in download order, init sections included, and the extension has no
// leading dot.
struct PlanCase {
  const char* name;
  std::string text;
  bool audio;
  std::vector<PlannedSegment> segments;
  const char* extension;
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class HlsPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(HlsPlan, PlansEachSegmentWithItsRangeKeyAndInitSection) {
  const PlanCase& c = GetParam();
  const auto got = hls_plan(c.text, c.audio);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  EXPECT_EQ(got->label, "label");
  EXPECT_EQ(got->segments, c.segments);
  EXPECT_EQ(got->extension, c.extension);
}

// Planned ranges are start and end, with the end exclusive. A range without an offset continues
// from the last one on the same URL: after 100@0, a bare 50 gives 100 to 150, and the next gives
// 150 to 200, while other.ts starts at 0. Init ranges do not take part in this. Without an
// explicit IV the sequence number is used, so sequence 7 gives 7, 8 and 9. A key covers an init
// section only if its tag comes before the map, and the section then takes the IV of the segment
// that follows, 3 in the example.
const PlanCase kPlanCases[] = {
    {"DerivedIvFollowsTheMediaSequence",
     complete("#EXT-X-MEDIA-SEQUENCE:7\n#EXT-X-KEY:METHOD=AES-128,URI=\"/keys/k1\"\n"
              "#EXTINF:6,\na.ts\n#EXTINF:6,\nb.ts\n#EXTINF:6,\nc.ts\n"),
     false,
     {seg("/show/a.ts", {}, key("/keys/k1", iv_ending(7))), seg("/show/b.ts", {}, key("/keys/k1", iv_ending(8))),
      seg("/show/c.ts", {}, key("/keys/k1", iv_ending(9)))},
     "ts"},
    {"ExplicitIvForEverySegmentUnderTheTag",
     complete("#EXT-X-MEDIA-SEQUENCE:7\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\",IV=0X1\n#EXTINF:6,\na.ts\n#EXTINF:6,\nb.ts\n"),
     false,
     {seg("/show/a.ts", {}, key("/show/k", iv_ending(1))), seg("/show/b.ts", {}, key("/show/k", iv_ending(1)))},
     "ts"},
    {"MethodNoneAfterAesMakesTheRestPlain",
     complete("#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXTINF:6,\na.ts\n#EXT-X-KEY:METHOD=NONE\n#EXTINF:6,\nb.ts\n#EXTINF:6,\nc.ts\n"),
     false,
     {seg("/show/a.ts", {}, key("/show/k", iv_ending(0))), seg("/show/b.ts"), seg("/show/c.ts")},
     "ts"},
    {"UnreadableKeyTagNamingMethodNoneEndsTheKey",
     complete("#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXTINF:6,\na.ts\n#EXT-X-KEY:method=none\n#EXTINF:6,\nb.ts\n"),
     false,
     {seg("/show/a.ts", {}, key("/show/k", iv_ending(0))), seg("/show/b.ts")},
     "ts"},
    {"ByteRangesContinuePerUrl",
     complete("#EXTINF:6,\n#EXT-X-BYTERANGE:100@0\nmain.ts\n#EXTINF:6,\n#EXT-X-BYTERANGE:50\nmain.ts\n"
              "#EXTINF:6,\n#EXT-X-BYTERANGE:50\nmain.ts\n#EXTINF:6,\n#EXT-X-BYTERANGE:70\nother.ts\n"),
     false,
     {seg("/show/main.ts", ByteRange{0, 100}), seg("/show/main.ts", ByteRange{100, 150}),
      seg("/show/main.ts", ByteRange{150, 200}), seg("/show/other.ts", ByteRange{0, 70})},
     "ts"},
    {"RepeatedMapIsOneInitItemAndAChangedMapAnother",
     complete("#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"600@0\"\n#EXTINF:6,\na.m4s\n"
              "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"600@0\"\n#EXTINF:6,\nb.m4s\n"
              "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"700@600\"\n#EXTINF:6,\nc.m4s\n"),
     false,
     {seg("/show/init.mp4", ByteRange{0, 600}), seg("/show/a.m4s"), seg("/show/b.m4s"),
      seg("/show/init.mp4", ByteRange{600, 1300}), seg("/show/c.m4s")},
     "mp4"},
    {"KeyAfterTheMapSkipsTheInitSection",
     complete("#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXTINF:6,\na.m4s\n"),
     true,
     {seg("/show/init.mp4"), seg("/show/a.m4s", {}, key("/show/k", iv_ending(0)))},
     "m4a"},
    {"KeyBeforeTheMapAppliesToIt",
     complete("#EXT-X-MEDIA-SEQUENCE:3\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:6,\na.m4s\n"),
     false,
     {seg("/show/init.mp4", {}, key("/show/k", iv_ending(3))), seg("/show/a.m4s", {}, key("/show/k", iv_ending(3)))},
     "mp4"},
    {"InitRangeDoesNotMoveTheSegmentRanges",
     complete("#EXT-X-MAP:URI=\"all.mp4\",BYTERANGE=\"500\"\n#EXTINF:6,\n#EXT-X-BYTERANGE:100\nall.mp4\n"),
     false,
     {seg("/show/all.mp4", ByteRange{0, 500}), seg("/show/all.mp4", ByteRange{0, 100})},
     "mp4"},
    {"UpperCaseTsExtension", complete("#EXTINF:6,\nhttps://media.example/a.TS\n"), false,
     {PlannedSegment{std::nullopt, "https://media.example/a.TS", std::nullopt}}, "ts"},
    {"UpperCaseAacExtension", complete("#EXTINF:6,\nx.AAC?sig=1\n"), true, {seg("/show/x.AAC?sig=1")}, "aac"},
    {"Mp3Extension", complete("#EXTINF:6,\n/radio/part1.mp3\n"), true, {seg("/radio/part1.mp3")}, "mp3"},
    {"NoSegmentsIsAnEmptyTrack", complete(""), false, {}, "ts"},
};
INSTANTIATE_TEST_SUITE_P(Playlists, HlsPlan, ::testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no segment to look at, the extension has to come from the playlist's own URL. An .m3u8 URL
// names no media type, and the empty video track in the table above ends up as "ts".
TEST(HlsPlan, AnEmptyTrackTakesItsExtensionFromThePlaylistUrl) {
  const auto got = hls_plan(complete(""), true, "https://cdn.example/radio/show.mp3");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->extension, "mp3");
}

class HlsPlanRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each file shows one playlist the planner refuses, and why.
TEST_P(HlsPlanRefusal, FailsWithTheReason) {
  const auto got = hls_plan(test::fixture_text(std::string("hls/refused/") + GetParam().file));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), GetParam().error);
}

// The order of checks is visible in the first row: its file is named for two obstacles, and the
// missing end tag is the one reported. In the last row 18446744073709551610 + 10 exceeds the
// largest 64-bit value by 5, so plain addition would wrap round to 4 and look like a valid end.
const RefusalCase kPlanRefusalCases[] = {
    {"no_endlist_with_sample_aes.m3u8", EngineError::unsupported("live HLS streams (no EXT-X-ENDLIST)")},
    {"sample_aes.m3u8", EngineError::unsupported("SAMPLE-AES encrypted HLS (DRM)")},
    {"unknown_method.m3u8", EngineError::unsupported("HLS encryption method AES-256")},
    {"aes_key_without_uri.m3u8", EngineError::hls("AES-128 key without URI")},
    {"map_key_without_uri.m3u8", EngineError::hls("AES-128 key without URI")},
    {"bad_segment_uri.m3u8", EngineError::hls("bad URI http://[::1/seg0.ts: invalid IPv6 address")},
    {"bad_iv_without_prefix.m3u8", EngineError::hls("bad IV 00000000000000000000000000000001")},
    {"byte_range_past_largest_offset.m3u8",
     EngineError::hls("byte range 10@18446744073709551610 ends past the largest offset")},
};
INSTANTIATE_TEST_SUITE_P(Files, HlsPlanRefusal, ::testing::ValuesIn(kPlanRefusalCases),
                         [](const auto& info) { return test::test_name(info.param.file); });

// Compares the table with the folder itself, so a new file without a row, or a row whose file was
// removed, fails here instead of going unnoticed.
TEST(HlsPlanRefusal, EveryRefusalFileIsInTheTable) {
  EXPECT_EQ(test::table_files(kPlanRefusalCases), test::fixture_names("hls/refused"));
}

// These are refused by the parser, before any planning. A master playlist is well formed, but at
// this point it would mean one master inside another, hence its own message.
TEST(HlsPlan, AMasterPlaylistIsNotAMediaPlaylist) {
  EXPECT_EQ(parse_hls_media_playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n").error(),
            EngineError::hls("nested master playlist"));
  EXPECT_EQ(parse_hls_media_playlist("<MPD/>").error(), EngineError::hls("invalid playlist"));
}

// Every segment has the same uri, so the number of items is the only thing that varies between
// calls.
std::string many_segments(std::size_t n) {
  std::string body;
  body.reserve(n * 14);
  for (std::size_t i = 0; i < n; ++i) body += "#EXTINF:1,\ns.ts\n";
  return complete(body);
}

// Tests both sides of the limit: exactly 200,000 is planned in full, and one more is refused
// instead of being cut short.
TEST(HlsPlan, TwoHundredThousandItemsAreTheMost) {
  const auto fits = hls_plan(many_segments(200'000));
  ASSERT_TRUE(fits.has_value()) << records::debug_text(fits.error());
  EXPECT_EQ(fits->segments.size(), 200'000u);
  EXPECT_EQ(hls_plan(many_segments(200'001)).error(), EngineError::unsupported("more than 200000 segments"));
}

// Millions of one-letter lines must not become millions of records: the reader keeps one past
// the cap, which is enough for the planner to refuse.
TEST(HlsPlan, TheReaderKeepsNoMoreThanOnePastTheCap) {
  std::string text = "#EXTM3U\n";
  // A bare uri line counts as a segment even without an EXTINF tag, so two bytes of text are
  // enough to ask for one record.
  for (std::size_t i = 0; i < 300'000; ++i) text += "s\n";
  text += "#EXT-X-ENDLIST\n";
  const auto media = parse_hls_media_playlist(text);
  ASSERT_TRUE(media.has_value());
  // The one extra record is what lets the planner tell a playlist that is too long from one that
  // exactly fills the limit.
  EXPECT_EQ(media->segments.size(), 200'001u);
  EXPECT_EQ(hls_plan(text).error(), EngineError::unsupported("more than 200000 segments"));
}

}  // namespace
}  // namespace nuvex::engine::media
