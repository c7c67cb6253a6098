#include <gtest/gtest.h>

#include <string>

#include "nuvex-video/releases/body_text.hpp"
#include "nuvex-video/releases/release_tag.hpp"
#include "nuvex-video/releases/status_text.hpp"

namespace nuvex::video::releases {
namespace {

TEST(StatusText, StandardPhraseOrUnknown) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(200), "200 OK");
  EXPECT_EQ(status_text(302), "302 Found");
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
  EXPECT_EQ(status_text(0), "0 <unknown status code>");
}

struct LocationCase {
  const char* location;
  std::optional<std::string> tag;
};

class ReleaseTagFromLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ReleaseTagFromLocation, GivesTheTagOrNone) {
  EXPECT_EQ(release_tag_from_location(GetParam().location), GetParam().tag) << GetParam().location;
}

INSTANTIATE_TEST_SUITE_P(
    Locations, ReleaseTagFromLocation,
    ::testing::Values(LocationCase{"https://github.com/o/n/releases/tag/1.46.3", "1.46.3"},
                      LocationCase{"https://github.com/o/n/releases/tag/1.46.3/?x=1#top", "1.46.3"},
                      LocationCase{"/owner/name/releases/tag/2025.11.12", "2025.11.12"},
                      LocationCase{"/o/n/releases/tag/v2.1.4#notes?x", "v2.1.4"},
                      LocationCase{"/o/n/releases/tag/latest", "latest"},
                      LocationCase{"/o/n/releases/tag/a%2Fb", "a%2Fb"},
                      LocationCase{"/o/n/releases/tag/...", "..."},
                      LocationCase{"https://github.com/o/n/releases", std::nullopt},
                      LocationCase{"https://github.com/o/n/releases/tag/", std::nullopt},
                      LocationCase{"https://github.com/o/n/releases/tag///", std::nullopt},
                      LocationCase{"/o/n/releases/tag/?x=1", std::nullopt},
                      // Not one path segment: it would climb out of the release's addresses.
                      LocationCase{"/o/n/releases/tag/a/b", std::nullopt},
                      LocationCase{"/o/n/releases/tag/a\\b", std::nullopt},
                      LocationCase{"/o/n/releases/tag/..", std::nullopt},
                      LocationCase{"/o/n/releases/tag/./", std::nullopt},
                      LocationCase{"/o/n/releases/tag/%2e%2E", std::nullopt},
                      LocationCase{"/o/n/releases/tag/.%2e", std::nullopt},
                      LocationCase{"/o/n/releases/tag/a\tb", std::nullopt}));

TEST(ReleaseAddresses, JoinedWithoutEscaping) {
  EXPECT_EQ(release_download_url("https://h", "o/n", "a%2Fb", "x y.zip"), "https://h/o/n/releases/download/a%2Fb/x y.zip");
  const ReleaseChecksums release{{{"yt-dlp_linux.zip", std::string(64, 'a')}}, "https://h", "o/n", "t"};
  EXPECT_EQ(published_asset(release, "yt-dlp_linux.zip"),
            (ReleaseAsset{"https://h/o/n/releases/download/t/yt-dlp_linux.zip", std::string(64, 'a')}));
  EXPECT_EQ(published_asset(release, "yt-dlp_linux"), std::nullopt);
  EXPECT_EQ(published_asset(release, "YT-DLP_LINUX.ZIP"), std::nullopt);
  EXPECT_EQ(published_asset(release, std::nullopt), std::nullopt);
  EXPECT_EQ(published_asset(ReleaseChecksums{{}, "https://h", "o/n", "t"}, "yt-dlp_linux.zip"), std::nullopt);
}

struct DecodeCase {
  const char* name;
  std::string body;
  std::optional<std::string> content_type;
  std::string text;
};

class BodyTextCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BodyTextCases, DecodesToUtf8) {
  const auto& c = GetParam();
  EXPECT_EQ(decode_body_text(c.body, c.content_type ? std::optional<std::string_view>(*c.content_type) : std::nullopt),
            c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyTextCases,
    ::testing::Values(
        DecodeCase{"plain", "abc  x.zip\n", std::nullopt, "abc  x.zip\n"},
        DecodeCase{"utf8_bom_dropped", "\xEF\xBB\xBF" "abc", "text/plain; charset=windows-1252", "abc"},
        DecodeCase{"utf16le_bom", std::string("\xFF\xFE" "a\0\xE9\0", 6), std::nullopt, "a\u00e9"},
        DecodeCase{"utf16be_bom", std::string("\xFE\xFF\0a\0\xE9", 6), std::nullopt, "a\u00e9"},
        DecodeCase{"unknown_label_is_utf8", "caf\xC3\xA9", "text/plain; charset=no-such-thing", "caf\u00e9"},
        DecodeCase{"latin1_label_is_windows_1252", "caf\xE9 \x80", "text/plain; charset=latin1", "caf\u00e9 \u20ac"},
        DecodeCase{"quoted_upper_case_label", "\xE9", "text/plain;Charset=\"ISO-8859-15\"", "\u00e9"},
        DecodeCase{"koi8_r", "\xC1", "text/plain; charset=koi8-r", "\u0430"},
        DecodeCase{"utf16le_label", std::string("a\0", 2), "text/plain; charset=utf-16", "a"},
        DecodeCase{"bad_utf8_replaced", "a\xFF" "b", "text/plain; charset=utf-8", "a\uFFFD" "b"},
        DecodeCase{"lone_surrogate_replaced", std::string("\0\xD8" "a\0", 4), "text/plain; charset=utf-16le",
                   "\uFFFD" "a"},
        DecodeCase{"unmapped_single_byte_replaced", "\xA5", "text/plain; charset=iso-8859-3", "\uFFFD"},
        DecodeCase{"replacement_encoding", "abc", "text/plain; charset=iso-2022-kr", "\uFFFD"},
        DecodeCase{"x_user_defined", "a\x80", "text/plain; charset=x-user-defined", "a\uF780"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharsetEncoding, NamesByLabel) {
  EXPECT_EQ(charset_encoding("text/plain; charset=ascii"), "windows-1252");
  EXPECT_EQ(charset_encoding("text/plain; format=flowed; charset= utf8 "), "UTF-8");
  EXPECT_EQ(charset_encoding("text/plain"), std::nullopt);
  EXPECT_EQ(charset_encoding("text/plain; charset=klingon"), std::nullopt);
}

}  // namespace
}  // namespace nuvex::video::releases
