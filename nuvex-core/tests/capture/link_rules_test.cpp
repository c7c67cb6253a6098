#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "nuvex-core/capture/minimal_video_info.hpp"
#include "nuvex-core/capture/name_parts.hpp"
#include "nuvex-core/capture/server_given_name.hpp"
#include "nuvex-core/capture/title_names.hpp"
#include "nuvex-core/capture/torrent_link.hpp"
#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/capture/version_order.hpp"
#include "nuvex-core/capture/video_id.hpp"
#include "nuvex-core/capture/video_sites.hpp"

namespace nuvex::core::capture {
namespace {

// One text in, one answer out: the rules are tables.
template <typename Out>
struct Row {
  const char* input;
  Out expected;
};
template <typename Out>
void PrintTo(const Row<Out>& r, std::ostream* os) {
  *os << '"' << r.input << '"';
}

using Flag = Row<bool>;
using Text = Row<const char*>;      // nullptr: none
using Optional = Row<const char*>;  // nullptr: none

std::optional<std::string> opt(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

class TorrentLink : public ::testing::TestWithParam<Flag> {};
TEST_P(TorrentLink, IsAFetchedLinkToATorrent) { EXPECT_EQ(is_torrent_link(GetParam().input), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(Rows, TorrentLink,
                         ::testing::Values(Flag{"  MAGNET:?xt=urn:btih:abc", true}, Flag{"/home/u/a.torrent", false},
                                           Flag{"https://h/x.torrent?dl=1", true}, Flag{"http://h/x.TORRENT#f", true},
                                           Flag{"ftp://h/x.torrent", false}, Flag{"file:///x.torrent", false},
                                           Flag{"https://h/x.torrent.html", false}, Flag{"", false}));

class VideoSitePage : public ::testing::TestWithParam<Flag> {};
TEST_P(VideoSitePage, IsAPageOfAListedSite) { EXPECT_EQ(is_video_site_url(GetParam().input), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(
    Rows, VideoSitePage,
    ::testing::Values(Flag{"https://music.youtube.com/watch?v=x", true}, Flag{"https://m.www.youtube.com/watch?v=x", true},
                      Flag{"https://www.youtube.com/watch?v=x", true}, Flag{"https://player.vimeo.com/video/1", true},
                      Flag{"https://fb.watch/abc/", true}, Flag{"https://LinkedIn.com/posts/1", true},
                      Flag{"https://notyoutube.com/watch", false}, Flag{"https://youtube.com.evil.example/watch", false},
                      Flag{"https://youtube.com/v/clip.mp4", false}, Flag{"https://youtube.com/a.jpg", false},
                      Flag{"https://youtube.com/a.htm", false}, Flag{"https://youtube.com/a.aspx", false},
                      Flag{"https://youtube.com/a.", false}, Flag{"https://youtube.com/watch.php", true},
                      Flag{"https://youtube.com/a.HTML", true}, Flag{"https://youtube.com/a.video", true},
                      Flag{"https://youtube.com/live/index.m3u8", false}, Flag{"https://youtube.com/m.mpd?x", false},
                      Flag{"https://youtube.com/t.torrent", false}, Flag{"not a url", false}, Flag{"mailto:a@youtube.com", false}));

class VideoId : public ::testing::TestWithParam<Optional> {};
TEST_P(VideoId, IsReadFromTheYoutubeAddress) {
  EXPECT_EQ(video_id_from_url(GetParam().input), opt(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(
    Rows, VideoId,
    ::testing::Values(Optional{"https://www.youtube.com/watch?v=a%20b", "a b"},
                      Optional{"https://youtube.com/watch?v=a+b", "a b"},
                      Optional{"https://youtube.com/watch?v=first&v=second", "first"},
                      Optional{"https://youtube.com/watch?x=1&&v=second", "second"},
                      Optional{"https://youtube.com/watch?v=&x=1", nullptr},
                      Optional{"https://youtube.com/shorts/abc?v=", nullptr},
                      Optional{"https://youtube.com/shorts/ID", "ID"}, Optional{"https://youtube.com/live/ID/", "ID"},
                      Optional{"https://youtube.com/embed/ID?start=3", "ID"}, Optional{"https://youtube.com/shorts", nullptr},
                      Optional{"https://youtube.com/shorts/", nullptr}, Optional{"https://youtube.com/watch", nullptr},
                      Optional{"https://youtube.com/user/ID", nullptr}, Optional{"https://youtu.be/ID?t=3", "ID"},
                      Optional{"https://youtu.be/ID/more", "ID"}, Optional{"https://youtu.be/", nullptr},
                      Optional{"https://music.youtube.com/watch?v=m1", "m1"}, Optional{"https://m.youtube.com/watch?v=q", "q"},
                      Optional{"https://gaming.youtube.com/watch?v=x", nullptr},
                      Optional{"https://vimeo.com/123?v=1", nullptr}, Optional{"not a url", nullptr}));

class NameFromAddress : public ::testing::TestWithParam<Text> {};
TEST_P(NameFromAddress, IsNeverEmptyNorAPathStep) {
  EXPECT_EQ(file_name_from_url(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Rows, NameFromAddress,
                         ::testing::Values(Text{"https://h/dir/", "h"}, Text{"https://h/a%20b.zip", "a b.zip"},
                                           Text{"https://h/a+b.zip?x=1#f", "a+b.zip"}, Text{"https://h/%20", "h"},
                                           Text{"https://H.Example/", "h.example"}, Text{"https://h/a%3Cb%3E", "a_b_"},
                                           Text{"not a url", "download"}, Text{"http://../", "download"},
                                           Text{"http://./", "download"}, Text{"mailto:a@b", "download"}));

std::optional<std::string> owned(std::optional<std::string_view> part) {
  return part ? std::optional<std::string>(*part) : std::nullopt;
}

class NameParts : public ::testing::TestWithParam<Row<std::pair<const char*, const char*>>> {};
TEST_P(NameParts, FollowThePathRules) {
  const auto& r = GetParam();
  auto extension = name_extension(r.input);
  auto stem = name_stem(r.input);
  EXPECT_EQ(owned(extension), opt(r.expected.first));
  EXPECT_EQ(owned(stem), opt(r.expected.second));
}
using Parts = Row<std::pair<const char*, const char*>>;
INSTANTIATE_TEST_SUITE_P(Rows, NameParts,
                         ::testing::Values(Parts{"dir/Clip.mp4", {"mp4", "Clip"}}, Parts{"Clip.", {"", "Clip"}},
                                           Parts{"a\\b.tar.gz", {"gz", "b.tar"}}, Parts{".profile", {nullptr, ".profile"}},
                                           Parts{"a/b/", {nullptr, "b"}}, Parts{"a/x.y/.", {"y", "x"}},
                                           Parts{"a/..", {nullptr, nullptr}}, Parts{"", {nullptr, nullptr}},
                                           Parts{"/", {nullptr, nullptr}}));

TEST(MinimalVideoInfo, HoldsTheAddressesIdTheTitleAndThePlaceOnly) {
  const auto placed = minimal_video_info("Song", "https://youtu.be/x1?t=9", engine::records::PlaylistPlace{"Mix", 3, 12});
  EXPECT_EQ(placed.id, "x1");
  EXPECT_EQ(placed.title, "Song");
  EXPECT_EQ(placed.playlist_title, "Mix");
  EXPECT_EQ(placed.playlist_index, 3U);
  EXPECT_EQ(placed.last_playlist_index, 12U);
  EXPECT_EQ(placed.webpage_url, "") << "the address itself is not kept";

  const auto alone = minimal_video_info("Song", "https://studio.youtube.com/watch?v=x1", std::nullopt);
  EXPECT_EQ(alone.id, "") << "another subdomain carries no id";
  video::records::VideoInfo expected;
  expected.title = "Song";
  EXPECT_EQ(alone, expected);
}

TEST(TitleNames, StemsKeepAllButATrailingMediaExtension) {
  struct Case {
    const char* title;
    const char* stem;
  };
  for (const Case& c : {Case{"Clip.MP4", "Clip"}, Case{"Version 1.2", "Version 1.2"}, Case{".mp4", nullptr},
                        Case{"a/b", "a_b"}, Case{"a\\b", "a_b"}, Case{"  Talk .webm ", "Talk"}, Case{"   ", nullptr},
                        Case{"Show: part 1?", "Show_ part 1_"}}) {
    EXPECT_EQ(file_stem_from_title(c.title), opt(c.stem)) << c.title;
  }
  EXPECT_EQ(video_file_name_from_title("Talk.mp4", "webm"), "Talk.webm");
  EXPECT_EQ(video_file_name_from_title(".mkv", "webm"), std::nullopt);
}

TEST(TitleNames, StreamsTakeTheFirstMediaExtensionElseMp4) {
  struct Case {
    const char* title;
    const char* address;
    const char* mime;
    const char* name;
  };
  for (const Case& c : {Case{"Show", "https://h/live/index.m3u8", nullptr, "Show.mp4"},
                        Case{"Show", "https://h/live/index.m3u8", "application/vnd.apple.mpegurl", "Show.mp4"},
                        Case{"Show", "https://h/v/clip.WEBM", "audio/mpeg", "Show.webm"},
                        Case{"Song", "https://h/stream", "audio/mpeg", "Song.mp3"},
                        Case{"Song", "https://h/stream", "text/html", "Song.mp4"},
                        Case{".mp4", "https://h/a.webm", nullptr, nullptr}}) {
    EXPECT_EQ(stream_file_name_from_title(c.title, c.address, opt(c.mime)), opt(c.name)) << c.address;
  }
}

TEST(ServerGivenName, TellsAResponseNameFromTheAddresses) {
  struct Case {
    const char* final_url;
    const char* name;
    const char* requested;
    bool given;
  };
  for (const Case& c : {Case{"https://h/a.zip", "", "not a url", false},
                        Case{"https://h/a.zip", "a.zip", "not a url", false},
                        Case{"https://h/a.zip", "b.zip", "not a url", true},
                        Case{"not a url", "b.zip", "https://h/b.zip", false},
                        Case{"https://h/a.zip", "b.zip", "https://h/b.zip", false},
                        Case{"https://h/a.zip", "b.zip", "https://h/c.zip", true}}) {
    EXPECT_EQ(is_server_given_name(ResponseName{c.final_url, c.name, std::nullopt}, c.requested), c.given)
        << c.name << " from " << c.final_url << " asked " << c.requested;
  }
}

TEST(VersionOrder, ComparesThreeNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool older;
  };
  for (const Case& c : {Case{"1.0.8", "1.0.9", true}, Case{"1.0.10", "1.0.9", false}, Case{"1.0.9", "1.0.10", true},
                        Case{"", "1.0.9", true}, Case{"1.0.9", "1.0.9", false}, Case{"v1.0.9", "1.0.9", false},
                        Case{"1.0.9", "vv1.0.9", false}, Case{"1.0.9-beta", "1.0.9", false},
                        Case{"1.0.9", "1.0.9-beta", false}, Case{"1.0.9.1", "1.0.9", false},
                        Case{"1.0.9", "1.0.9.1", false}, Case{"1.0", "1.0.0", false}, Case{" 1.0.8 ", "1.0.9", true},
                        Case{"V1.0.9", "1.0.9", true}, Case{"1+2", "1.2", false},
                        Case{"99999999999999999999.0.0", "0.0.1", true}}) {
    EXPECT_EQ(is_older_version(c.a, c.b), c.older) << c.a << " < " << c.b;
  }
}

}  // namespace
}  // namespace nuvex::core::capture
