/*
 * Checks how a download's kind is worked out from its link and how kinds are stored as text.
 * from_url looks at the scheme and at the ending of the link, while from_str reads back a stored
 * name. Both fall back to http for what they do not recognise.
 */
#include "nuvex-engine/records/download_kind.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace nuvex::engine::records {
namespace {

struct KindCase {
  std::string link;
  DownloadKind expected;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << '"' << c.link << "\" -> " << c.expected.name(); }

class DownloadKindFromUrl : public ::testing::TestWithParam<KindCase> {};

TEST_P(DownloadKindFromUrl, GivesTheKind) {
  EXPECT_EQ(DownloadKind::from_url(GetParam().link).name(), GetParam().expected.name());
}

// Query and fragment are cut off before the ending is compared, so "get?name=a.torrent" is http
// and "a.mpd?x#.m3u8" is dash. A .torrent ending beats the ftp scheme, and the ftp scheme beats
// .m3u8. Schemes and endings match in any ASCII case, but nothing is trimmed: a leading blank
// hides "magnet:".
INSTANTIATE_TEST_SUITE_P(
    Links, DownloadKindFromUrl,
    ::testing::Values(KindCase{"MAGNET:?xt=urn:btih:abc", DownloadKind::torrent},
                      KindCase{" magnet:?xt=urn:btih:abc", DownloadKind::http},
                      KindCase{"https://h/file.TORRENT", DownloadKind::torrent},
                      KindCase{"https://h/get?name=a.torrent", DownloadKind::http},
                      KindCase{"https://h/a.torrent?x=1", DownloadKind::torrent},
                      KindCase{"https://h/a.torrent#frag", DownloadKind::torrent},
                      KindCase{"FTP://host/a.m3u8", DownloadKind::ftp},
                      KindCase{"ftp://host/a.torrent", DownloadKind::torrent},
                      KindCase{"ftps://host/file", DownloadKind::ftp},
                      KindCase{"ftp:/host/file", DownloadKind::http},
                      KindCase{"https://h/live/index.m3u8?token=1", DownloadKind::hls},
                      KindCase{"https://h/manifest.mpd#t=10", DownloadKind::dash},
                      KindCase{"https://h/a.m3u8.mpd", DownloadKind::dash},
                      KindCase{"https://h/a.mpd.m3u8", DownloadKind::hls},
                      KindCase{"https://h/a.mpd?x#.m3u8", DownloadKind::dash},
                      KindCase{".mpd", DownloadKind::dash},
                      KindCase{"", DownloadKind::http},
                      KindCase{"https://h/\xc3\x80.M3U8", DownloadKind::hls},  // a capital A with grave before .M3U8
                      KindCase{"https://h/video", DownloadKind::http}));

TEST(DownloadKind, StoredNamesReadByteForByte) {
  const DownloadKind all[] = {DownloadKind::http, DownloadKind::ftp,   DownloadKind::hls,
                              DownloadKind::dash, DownloadKind::video, DownloadKind::torrent};
  const char* names[] = {"http", "ftp", "hls", "dash", "video", "torrent"};
  // Both directions are checked in one loop, so the two arrays must stay in the same order.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(all[i].name(), names[i]);
    EXPECT_EQ(DownloadKind::from_str(names[i]), all[i]);
  }
  // Unlike links, stored names are compared exactly: a capital letter or a trailing blank already
  // gives http.
  EXPECT_EQ(DownloadKind::from_str("Video"), DownloadKind::http);
  EXPECT_EQ(DownloadKind::from_str(""), DownloadKind::http);
  EXPECT_EQ(DownloadKind::from_str("torrent "), DownloadKind::http);
}

}  // namespace
}  // namespace nuvex::engine::records
