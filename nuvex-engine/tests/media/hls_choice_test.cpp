/*
 * Checks how one variant is picked from a master playlist and how one audio rendition is picked
 * from a group. Tables of hand-built lists drive the two choosers, while short playlist texts go
 * through the parser to show which rows a user would see and which URL each row carries. A chosen
 * variant is named by its position in the list passed in, because equal entries cannot be told
 * apart in any other way.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-engine/media/hls/variant_choice.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;
using records::VariantSelection;
namespace vs = records::variant_selection;

// The uri comes from the bandwidth, so two calls with the same arguments give variants equal in
// every field, and a tie can only be checked by index. The width is worked out from the height in
// whole numbers: 720 gives 720 * 16 / 9 = 1280, and 1080 gives 1920. Without a height the variant
// has no resolution at all.
HlsVariantStream variant(std::uint64_t bandwidth, std::optional<std::uint64_t> height = std::nullopt) {
  HlsVariantStream v;
  v.uri = "v" + std::to_string(bandwidth) + ".m3u8";
  v.bandwidth = bandwidth;
  if (height) v.resolution = HlsResolution{*height * 16 / 9, *height};
  return v;
}

// Positions 1 and 2 are equal on purpose, to test ties, and position 3 has no resolution. The list
// must stay above kChoiceCases, whose rows copy it while the file's globals are set up in order of
// definition.
const std::vector<HlsVariantStream> kVariantLadder{variant(900, 1080), variant(600, 720), variant(600, 720), variant(400)};

struct ChoiceCase {
  const char* name;
  std::vector<HlsVariantStream> variants;
  VariantSelection selection;
  std::size_t chosen;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class HlsVariantChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(HlsVariantChoice, PicksByTheSelection) {
  const ChoiceCase& c = GetParam();
  const auto got = choose_hls_variant(c.variants, c.selection);
  // This must be an ASSERT: it leaves the test before the next line dereferences a result that
  // holds an error.
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  EXPECT_EQ(*got, c.chosen);
}

// Ties go in opposite directions. The highest bandwidth within the selection takes the last of
// equals, so 300, 500, 500 gives index 2. When no height fits the limit, the lowest bandwidth is
// taken and the first of equals wins, so 500, 400, 400 gives index 1. In the ladder with limit
// 240, that fallback reaches the 400 entry at index 3, although its height is unknown.
const ChoiceCase kChoiceCases[] = {
    {"BestTakesTheLastOfEqualHighest", {variant(300), variant(500), variant(500)}, vs::Best{}, 2},
    {"MaxHeightTakesTheLastOfEqualWithinTheLimit", kVariantLadder, vs::MaxHeight{720}, 2},
    {"MaxHeightBelowAllTakesTheLowestBandwidth", kVariantLadder, vs::MaxHeight{240}, 3},
    {"MaxHeightLowestIsTheFirstOfEquals", {variant(500, 1080), variant(400, 1080), variant(400, 1080)}, vs::MaxHeight{240}, 1},
    {"MaxHeightAboveAll", kVariantLadder, vs::MaxHeight{4000}, 0},
    {"Index", kVariantLadder, vs::Index{3}, 3},
};
INSTANTIATE_TEST_SUITE_P(Selections, HlsVariantChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HlsVariantChoice, AMissingIndexOrAnEmptyListIsRefused) {
  const std::vector<HlsVariantStream> three{variant(300), variant(500), variant(500)};
  EXPECT_EQ(choose_hls_variant(three, vs::Index{5}).error(), EngineError::hls("variant 5 does not exist (3 available)"));
  EXPECT_EQ(choose_hls_variant({}, vs::Best{}).error(), EngineError::hls("master playlist has no variants"));
}

// The I-frame entry has by far the largest bandwidth and comes first in the text, so counting it
// would change the rows, the Best choice and the indexes alike. With it left out, the HD stream is
// index 1 and index 2 is already one past the end.
TEST(HlsVariantChoice, IFrameVariantsAreNeverListedChosenOrCounted) {
  const auto url = url::Url::parse("https://cdn.example/show/master.m3u8").value();
  const std::string text =
      "#EXTM3U\n"
      "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=99999999,RESOLUTION=3840x2160,URI=\"i.m3u8\"\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=500000,RESOLUTION=640x360\nlow/index.m3u8\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=2000000,RESOLUTION=1920x1080\nhttps://other.example/hd.m3u8\n";
  const auto rows = parse_hls_playlist(text, url);
  ASSERT_TRUE(rows.has_value()) << records::debug_text(rows.error());
  // The relative uri is resolved against the folder of the master playlist, and the absolute one
  // keeps its own host.
  const std::vector<StreamVariant> expected{{500000, 640, 360, "https://cdn.example/show/low/index.m3u8"},
                                            {2000000, 1920, 1080, "https://other.example/hd.m3u8"}};
  EXPECT_EQ(*rows, expected);

  const auto master = std::get<HlsMasterPlaylist>(read_hls_playlist(text).value());
  const auto playable = playable_variants(master);
  EXPECT_EQ(choose_hls_variant(playable, vs::Best{}).value(), 1u);
  EXPECT_EQ(choose_hls_variant(playable, vs::Index{2}).error(), EngineError::hls("variant 2 does not exist (2 available)"));
}

// A media playlist gives a single row with nothing announced and the playlist's own URL. A variant
// whose uri cannot be resolved keeps its row and its bandwidth of 1, and only its URL is replaced
// by that of the playlist.
TEST(HlsProbe, AMediaPlaylistIsOneRowAndAnUnresolvableUriFallsBackToThePlaylist) {
  const auto url = url::Url::parse("https://cdn.example/a/index.m3u8").value();
  EXPECT_EQ(parse_hls_playlist("#EXTM3U\n#EXTINF:4,\ns.ts\n#EXT-X-ENDLIST\n", url).value(),
            (std::vector<StreamVariant>{{std::nullopt, std::nullopt, std::nullopt, url.href()}}));
  EXPECT_EQ(parse_hls_playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nhttp://[bad/x.m3u8\n", url).value(),
            (std::vector<StreamVariant>{{1, std::nullopt, std::nullopt, url.href()}}));
  EXPECT_EQ(parse_hls_playlist("<MPD/>", url).error(), EngineError::hls("invalid playlist"));
}

HlsRendition rendition(std::string group, std::optional<std::string> uri, bool is_default, bool autoselect,
                       std::string type = "AUDIO") {
  return HlsRendition{std::move(type), std::move(group), std::move(uri), is_default, autoselect};
}

struct RenditionCase {
  const char* name;
  std::vector<HlsRendition> renditions;
  std::optional<std::string> chosen_uri;
};
void PrintTo(const RenditionCase& c, std::ostream* os) { *os << c.name; }

class HlsAudioRendition : public ::testing::TestWithParam<RenditionCase> {};

TEST_P(HlsAudioRendition, PrefersDefaultThenAutoselectThenPlaylistOrder) {
  const RenditionCase& c = GetParam();
  const auto got = choose_hls_audio_rendition(c.renditions, "aud");
  // An empty chosen_uri means that no rendition may be chosen, not that one without a uri is
  // expected.
  if (!c.chosen_uri) {
    EXPECT_FALSE(got.has_value());
  } else {
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->uri, c.chosen_uri);
  }
}

// Unlike the variants, equal renditions resolve to the first in the list. A missing uri rules a
// rendition out before its flags are looked at, and group names are compared with case, so "Aud"
// does not match "aud".
const RenditionCase kRenditionCases[] = {
    {"GermanDefault", {rendition("aud", "en.m3u8", false, false), rendition("aud", "de.m3u8", true, true)}, "de.m3u8"},
    {"WithoutUriNeverEvenIfDefault", {rendition("aud", std::nullopt, true, true), rendition("aud", "en.m3u8", false, false)}, "en.m3u8"},
    {"AutoselectBeatsPlain", {rendition("aud", "a.m3u8", false, false), rendition("aud", "b.m3u8", false, true)}, "b.m3u8"},
    {"DefaultBeatsAutoselect", {rendition("aud", "a.m3u8", false, true), rendition("aud", "b.m3u8", true, false)}, "b.m3u8"},
    {"FirstOfEquals", {rendition("aud", "a.m3u8", true, false), rendition("aud", "b.m3u8", true, false)}, "a.m3u8"},
    {"OtherGroupOrTypeIgnored", {rendition("Aud", "a.m3u8", true, true), rendition("aud", "s.m3u8", true, true, "SUBTITLES")}, std::nullopt},
    {"None", {}, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Groups, HlsAudioRendition, ::testing::ValuesIn(kRenditionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::media
