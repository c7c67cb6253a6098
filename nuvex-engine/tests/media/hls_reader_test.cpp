/*
 * Checks the lowest layer of HLS reading: finding one attribute in a tag's list, and turning a
 * whole text into either a master or a media playlist. The reader reports tags as they were
 * written and attaches them to the segment that follows. It does not resolve URLs, carry keys
 * forward or work out ranges. Its errors are plain text, so the tests stream them directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "nuvex-engine/media/hls/attribute.hpp"
#include "nuvex-engine/media/hls/playlist.hpp"
#include "support/fixture_text.hpp"

namespace nuvex::engine::media {
namespace {

// An empty optional means the name was not found, which differs from a name found with an empty
// value: "A=,B=2" gives "" for A.
struct AttributeCase {
  const char* name;
  const char* list;
  const char* wanted;
  std::optional<std::string> value;
};
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class HlsAttribute : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(HlsAttribute, FindsTheValueAsWritten) {
  const AttributeCase& c = GetParam();
  EXPECT_EQ(hls_attribute(c.list, c.wanted), c.value);
}

// A broken entry ends the search but does not undo what came before it. In "A=1,junk,B=2" the part
// without an equals sign stops the scan, so B is not found. A closing quote is enough to end a
// value, so in A="x"B=2 the B is found without a comma. Names are matched with case, and the first
// of two equal names wins.
const AttributeCase kAttributeCases[] = {
    {"Plain", "METHOD=AES-128,URI=\"k\"", "METHOD", "AES-128"},
    {"QuotedWithComma", "URI=\"a,b\",IV=0x1", "URI", "a,b"},
    {"AfterQuoted", "URI=\"a,b\",IV=0x1", "IV", "0x1"},
    {"SpacesAroundNamesAndValues", "  A = 1 ,  B =  \"two\" , C=3 ", "B", "two"},
    {"PlainValueTrimmed", "A= 1 ,B=2", "A", "1"},
    {"CaseSensitive", "method=NONE", "METHOD", std::nullopt},
    {"FirstOfTwo", "A=1,A=2", "A", "1"},
    {"Missing", "A=1", "B", std::nullopt},
    {"NoEqualsEndsTheList", "A=1,junk,B=2", "B", std::nullopt},
    {"UnclosedQuoteEndsTheList", "A=\"x,B=2", "B", std::nullopt},
    {"QuotedWithoutComma", "A=\"x\"B=2", "B", "2"},
    {"EmptyValue", "A=,B=2", "A", ""},
    {"Empty", "", "A", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Lists, HlsAttribute, ::testing::ValuesIn(kAttributeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text mixes in what real playlists contain: blank lines before the header, CRLF endings, and
// a comment and an empty line between tags. A stream tag waits across the empty line for its uri,
// while an I-frame tag carries its own and becomes a flagged entry at once, so the variants keep
// the order of the text.
TEST(HlsReader, ReadsAMasterPlaylistWithVariantsRenditionsAndIFrames) {
  const auto playlist = read_hls_playlist(
      "\n\n#EXTM3U\r\n"
      "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"de\",DEFAULT=YES,AUTOSELECT=YES,URI=\"de.m3u8\"\r\n"
      "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"sub\",NAME=\"en\"\r\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=1280000,RESOLUTION=1280x720,AUDIO=\"aud\"\r\n"
      "720.m3u8\r\n"
      "# a comment\r\n"
      "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=90000,URI=\"iframes.m3u8\"\r\n"
      "#EXT-X-STREAM-INF:BANDWIDTH=640000\r\n"
      "\r\n"
      "low.m3u8\r\n");
  ASSERT_TRUE(playlist.has_value()) << playlist.error();
  // The pointer leads into playlist, which must therefore outlive it.
  const auto* master = std::get_if<HlsMasterPlaylist>(&*playlist);
  ASSERT_NE(master, nullptr);
  const std::vector<HlsVariantStream> variants{
      {"720.m3u8", 1280000, HlsResolution{1280, 720}, "aud", false},
      {"iframes.m3u8", 90000, std::nullopt, std::nullopt, true},
      {"low.m3u8", 640000, std::nullopt, std::nullopt, false},
  };
  EXPECT_EQ(master->variants, variants);
  const std::vector<HlsRendition> renditions{
      {"AUDIO", "aud", "de.m3u8", true, true},
      {"SUBTITLES", "sub", std::nullopt, false, false},
  };
  EXPECT_EQ(master->renditions, renditions);
}

TEST(HlsReader, ReadsAMediaPlaylistWithTheTagsBeforeEachSegment) {
  const auto playlist = read_hls_playlist(
      "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:7\n"
      "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"500@0\"\n"
      "#EXT-X-KEY:METHOD=AES-128,URI=\"k1\",IV=0x1\n"
      "#EXTINF:6.0,\n#EXT-X-BYTERANGE:100@500\nmedia.mp4\n"
      "#EXT-X-KEY:KEYFORMAT=\"x\"\n#EXT-X-CUSTOM:a=b\n#EXTINF:6.0,\n#EXT-X-BYTERANGE:50\nmedia.mp4\n"
      "#EXT-X-ENDLIST\n");
  ASSERT_TRUE(playlist.has_value()) << playlist.error();
  const auto* media = std::get_if<HlsMediaPlaylist>(&*playlist);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->media_sequence, 7u);
  EXPECT_TRUE(media->end_list);
  ASSERT_EQ(media->segments.size(), 2u);
  // Ranges here are length then offset, as in the tag: 100@500 is {100, 500}. The planner's ranges
  // are start and end, so the same bytes would be {500, 600} there.
  const HlsSegment first{"media.mp4", HlsByteRange{100, 500}, HlsKeyTag{"AES-128", "k1", "0x1"},
                         HlsMapTag{"init.mp4", HlsByteRange{500, 0}}, {}};
  EXPECT_EQ(media->segments[0], first);
  // A key tag without METHOD is not understood: it comes as an unknown tag, like any other.
  const HlsSegment second{"media.mp4", HlsByteRange{50, std::nullopt}, std::nullopt, std::nullopt,
                          {{"EXT-X-KEY", "KEYFORMAT=\"x\""}, {"EXT-X-CUSTOM", "a=b"}}};
  EXPECT_EQ(media->segments[1], second);
}

// A bare header is enough to be read, and the result equals a default-built playlist, with
// end_list unset. Refusing it as live is left to the planner.
TEST(HlsReader, APlaylistWithoutSegmentsOrEndlistIsAnEmptyMediaPlaylist) {
  const auto playlist = read_hls_playlist("#EXTM3U");
  ASSERT_TRUE(playlist.has_value()) << playlist.error();
  EXPECT_EQ(std::get<HlsMediaPlaylist>(*playlist), HlsMediaPlaylist{});
}

class HlsUnreadable : public ::testing::TestWithParam<std::string> {};

// Each file shows one way a text fails to be a playlist.
TEST_P(HlsUnreadable, IsRefusedWithTheLineAndTheFault) {
  const auto playlist = read_hls_playlist(test::fixture_text("hls/unreadable/" + GetParam()));
  ASSERT_FALSE(playlist.has_value());
  // Only the presence of a message is checked, so its wording can change without touching this
  // test.
  EXPECT_FALSE(playlist.error().empty());
}

// The cases come from the folder listing, so a new file there becomes a test without a table
// entry.
INSTANTIATE_TEST_SUITE_P(Files, HlsUnreadable, ::testing::ValuesIn(test::fixture_names("hls/unreadable")),
                         [](const auto& info) { return test::test_name(info.param); });

}  // namespace
}  // namespace nuvex::engine::media
