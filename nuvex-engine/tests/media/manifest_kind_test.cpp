/*
 * Checks how a manifest is told to be HLS or DASH from an optional hint, the URL path and the
 * text. The rows set these sources against each other, so the table fixes their order of
 * precedence as well as the single signs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "nuvex-engine/media/manifest_kind.hpp"

namespace nuvex::engine::media {
namespace {

struct KindCase {
  const char* name;
  std::optional<ManifestKind> hint;
  const char* url;
  const char* text;
  // Given that the URL itself parses, an empty kind expects the one fixed refusal.
  std::optional<ManifestKind> kind;  // none: refused
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ManifestKindDetection : public ::testing::TestWithParam<KindCase> {};

TEST_P(ManifestKindDetection, TellsHlsFromDash) {
  const KindCase& c = GetParam();
  const auto got = detect_manifest_kind(c.hint, url::Url::parse(c.url).value(), c.text);
  if (c.kind) {
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
    EXPECT_EQ(*got, *c.kind);
  } else {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), records::EngineError::unsupported("not an HLS playlist or DASH manifest"));
  }
}

// A hint beats everything, even when URL and text agree on the other kind. An m3u or m3u8 path
// beats an MPD element in the text, but an #EXTM3U header beats an .mpd path. Path endings ignore
// case and the query, whereas the MPD element must be in upper case. Neither path ending needs
// matching text: an empty body and "not xml" are both accepted.
const KindCase kKindCases[] = {
    {"HintWins", ManifestKind::Dash, "https://e/x.m3u8", "#EXTM3U", ManifestKind::Dash},
    {"M3u8PathAnyCase", std::nullopt, "https://e/Video.M3U8?token=1", "", ManifestKind::Hls},
    {"M3uPath", std::nullopt, "https://e/list.m3u", "<MPD>", ManifestKind::Hls},
    {"BlankLinesBeforeExtm3u", std::nullopt, "https://e/play", "\r\n\n  \t#EXTM3U\n", ManifestKind::Hls},
    {"MpdPathUpperCase", std::nullopt, "https://e/stream.MPD", "not xml", ManifestKind::Dash},
    {"Extm3uTextBeatsMpdPath", std::nullopt, "https://e/stream.mpd", "#EXTM3U\n", ManifestKind::Hls},
    {"MpdElementAnywhere", std::nullopt, "https://e/manifest", "<?xml?>\n<MPD xmlns=\"x\">", ManifestKind::Dash},
    {"LowerCaseMpdElementIsNot", std::nullopt, "https://e/manifest", "<mpd>", std::nullopt},
    {"NeitherIsRefused", std::nullopt, "https://e/page.html", "<html>", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Texts, ManifestKindDetection, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::media
