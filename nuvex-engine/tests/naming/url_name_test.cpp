/*
 * Checks the names taken from a URL's path. name_from_url gives the last non-empty segment,
 * percent-decoded but not cleaned, while media_base_name gives a cleaned base name for a stream
 * without its playlist extension. Query and fragment play no part in either.
 */
#include "nuvex-engine/naming/url_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace nuvex::engine::naming {
namespace {

url::Url parse(const std::string& text) {
  auto parsed = url::Url::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return *parsed;
}

struct UrlCase {
  const char* url;
  std::optional<std::string> name;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.url; }

class NameFromUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(NameFromUrl, TakesLastSegment) {
  EXPECT_EQ(name_from_url(parse(GetParam().url)), GetParam().name);
}

// Decoding comes after the path is split, so "..%2F..%2Fetc" is one segment and comes out with
// slashes in it; a caller must sanitize the result before using it as a file name. Bytes that are
// not UTF-8 become U+FFFD, and a segment of blanks alone counts as no name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameFromUrl,
    ::testing::Values(UrlCase{"https://h/a/b.zip?x=1#frag", "b.zip"},
                      UrlCase{"https://h/a/b/", "b"}, UrlCase{"https://h/a//", "a"},
                      UrlCase{"https://h/", std::nullopt}, UrlCase{"https://h", std::nullopt},
                      UrlCase{"https://h/r%C3%A9sum%C3%A9.pdf", "r\xC3\xA9sum\xC3\xA9.pdf"},
                      UrlCase{"https://h/%FF.bin", "\xEF\xBF\xBD.bin"},
                      UrlCase{"https://h/a/%20%20", std::nullopt},
                      UrlCase{"https://h/a/%20x%20", " x "},
                      UrlCase{"https://h/a/..%2F..%2Fetc", "../../etc"},
                      UrlCase{"mailto:someone@example.com", std::nullopt}));

struct MediaCase {
  const char* url;
  const char* base;
};

void PrintTo(const MediaCase& c, std::ostream* os) { *os << c.url; }

class MediaBaseName : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaBaseName, DropsPlaylistExtension) {
  EXPECT_EQ(media_base_name(parse(GetParam().url)), GetParam().base);
}

// Playlist extensions are dropped in any case, while ".mp4" stays. When nothing is left, as for
// "/" or ".m3u8", the base is "video".
INSTANTIATE_TEST_SUITE_P(Cases, MediaBaseName,
                         ::testing::Values(MediaCase{"https://h/live/index.m3u8", "index"},
                                           MediaCase{"https://h/Manifest.MPD", "Manifest"},
                                           MediaCase{"https://h/list.M3U", "list"},
                                           MediaCase{"https://h/clip.mp4", "clip.mp4"},
                                           MediaCase{"https://h/", "video"},
                                           MediaCase{"https://h/.m3u8", "video"},
                                           MediaCase{"https://h/a.b.m3u8?x", "a.b"},
                                           // cleaned: the server's name never reaches a folder
                                           MediaCase{"https://h/x/..%2F..%2Fevil.m3u8", "evil"},
                                           MediaCase{"https://h/x/con.m3u8", "_con"}));

}  // namespace
}  // namespace nuvex::engine::naming
