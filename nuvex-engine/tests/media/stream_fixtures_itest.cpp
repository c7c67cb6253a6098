/*
 * Checks manifest parsing, variant choice, segment planning and decryption on streams made by
 * ffmpeg. The fixture serves the generated files, from which some tests fetch; others read a
 * manifest from disk and give it a made-up address, since planning only needs one to resolve
 * relative URLs. Planned URLs are mapped back to files, so that plans can be held against the
 * disk, and openssl and ffprobe give a second opinion on the decrypted segments.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/media/dash/selection.hpp"
#include "nuvex-engine/media/fetch_manifest.hpp"
#include "nuvex-engine/media/hls/decrypt.hpp"
#include "nuvex-engine/media/hls/media_plan.hpp"
#include "nuvex-engine/media/hls/variant_choice.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/stream_fixtures/stream_fixtures.hpp"

namespace nuvex::engine::media {
namespace {

namespace fs = std::filesystem;
using testing::http_server::Content;
using testing::stream_fixtures::StreamFixtures;

// Binary mode keeps the bytes as they are on each platform. A file that cannot be opened gives an
// empty string and no error.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string hex(const std::array<std::uint8_t, 16>& bytes) {
  std::string text;
  // Two lower-case digits for each byte, so 10 becomes "0a"; without the leading zero openssl
  // would read a different key.
  for (const std::uint8_t b : bytes) text += fmt::format("{:02x}", b);
  return text;
}

// The file behind a planned URL: its path below the fixture folder.
fs::path file_of(const StreamFixtures& streams, const std::string& address) {
  // The leading slash has to go, because joining a path with an absolute one drops the root:
  // "/hls/a.ts" becomes "hls/a.ts".
  return streams.root / url::Url::parse(address).value().pathname().substr(1);
}

class StreamFixturesTest : public testing::http_server::ScriptedServerTest {
 protected:
  void SetUp() override {
    if (!testing::stream_fixtures::ffmpeg_available()) GTEST_SKIP() << "ffmpeg is not installed";
    auto built = testing::stream_fixtures::stream_fixtures();
    ASSERT_TRUE(built.has_value()) << built.error();
    streams_ = *built;
    // The server has to be up before files can be added to it, and this override would otherwise
    // hide the base class's SetUp.
    ScriptedServerTest::SetUp();
    for (const auto& entry : fs::recursive_directory_iterator(streams_.root)) {
      if (!entry.is_regular_file()) continue;
      // Each file is served under its path below the root, so the relative addresses inside the
      // playlists work unchanged.
      server().serve("/" + fs::relative(entry.path(), streams_.root).string(), Content::of(file_bytes(entry.path())));
    }
  }

  std::expected<FetchedManifest, records::EngineError> fetch(const std::string& address) {
    http::ClientSettings settings;
    // Requests go straight to the local server, whatever proxy the machine has set up.
    settings.proxy.value = records::ProxyConfig::None{};
    return fetch_manifest(http::build_http_client(settings).value(), {}, url::Url::parse(address).value());
  }

  // A fixture playlist or manifest with a made-up address below the fixture folder.
  std::pair<std::string, url::Url> local(const std::string& relative) {
    return {file_bytes(streams_.root / relative), url::Url::parse("https://fixtures.example/" + relative).value()};
  }

  StreamFixtures streams_;
};

TEST_F(StreamFixturesTest, TheMasterListsItsTwoVideoVariantsWithBandwidthAndSize) {
  const auto master = fetch(server().url("/hls/master.m3u8"));
  ASSERT_TRUE(master.has_value()) << records::debug_text(master.error());
  const auto rows = parse_hls_playlist(master->text, master->final_url);
  ASSERT_TRUE(rows.has_value()) << records::debug_text(rows.error());
  // ffmpeg lists the audio stream as a variant of its own, without a picture size.
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].width, 320u);
  EXPECT_EQ((*rows)[0].height, 240u);
  EXPECT_EQ((*rows)[0].url, server().url("/hls/stream_0/index.m3u8"));
  EXPECT_EQ((*rows)[1].width, 160u);
  EXPECT_EQ((*rows)[1].height, 120u);
  EXPECT_GT((*rows)[0].bandwidth.value_or(0), (*rows)[1].bandwidth.value_or(0));
  // Needed beside the comparison above, as a bandwidth that was not read counts as 0 and would
  // still be smaller.
  EXPECT_GT((*rows)[1].bandwidth.value_or(0), 0u);
  EXPECT_FALSE((*rows)[2].height.has_value());
}

// The best variant and its audio rendition, fetched and planned as the stream job does; every
// segment decrypts to what openssl makes of it, and the joined video is a valid stream.
TEST_F(StreamFixturesTest, EncryptedSegmentsDecryptLikeOpenssl) {
  const auto master_text = fetch(server().url("/hls/master.m3u8"));
  ASSERT_TRUE(master_text.has_value()) << records::debug_text(master_text.error());
  const auto master = std::get<HlsMasterPlaylist>(read_hls_playlist(master_text->text).value());
  const auto playable = playable_variants(master);
  // The index points into playable and not into the master's own list.
  const std::size_t chosen = choose_hls_variant(playable, records::variant_selection::Best{}).value();
  const auto rendition = choose_hls_audio_rendition(master.renditions, playable[chosen].audio.value());
  ASSERT_TRUE(rendition.has_value());

  auto temp = testing::fixtures::TempDir::create("stream-join");
  ASSERT_TRUE(temp.has_value()) << temp.error();
  for (const auto& [uri, audio] : {std::pair{playable[chosen].uri, false}, std::pair{*rendition->uri, true}}) {
    // Playlist addresses are resolved against the master, segment addresses against their own
    // playlist.
    const url::Url address = url::Url::parse(uri, master_text->final_url).value();
    const auto playlist = fetch(address.href());
    ASSERT_TRUE(playlist.has_value()) << records::debug_text(playlist.error());
    const auto media = parse_hls_media_playlist(playlist->text).value();
    const auto plan = plan_hls_media_playlist(address.href(), audio, playlist->text, media, playlist->final_url);
    ASSERT_TRUE(plan.has_value()) << records::debug_text(plan.error());
    ASSERT_FALSE(plan->segments.empty());
    EXPECT_EQ(plan->extension, "ts");

    // The IV as written in the playlist, 0x and 32 digits. It is taken from the first segment, and
    // the planned segments are all expected to carry the same one.
    const std::string iv_text = media.segments.front().key.value().iv.value();
    std::string joined;
    for (const PlannedSegment& segment : plan->segments) {
      ASSERT_TRUE(segment.key.has_value());
      EXPECT_EQ(segment.key->url, server().url("/keys/k.bin"));
      EXPECT_EQ("0x" + hex(segment.key->iv), iv_text);
      const fs::path file = file_of(streams_, segment.url);
      const auto plain = decrypt_hls_segment(streams_.key, segment.key->iv, file_bytes(file));
      ASSERT_TRUE(plain.has_value()) << records::debug_text(plain.error());
      const auto openssl = testing::launchers::run_command({"openssl", "enc", "-d", "-aes-128-cbc", "-K", hex(streams_.key),
                                                           "-iv", hex(segment.key->iv), "-in", file.string()});
      ASSERT_TRUE(openssl.has_value()) << openssl.error();
      ASSERT_EQ(openssl->exit_code, 0) << openssl->err;
      EXPECT_EQ(*plain, openssl->out) << segment.url;
      // MPEG-TS segments form a valid stream when simply put end to end in playlist order.
      joined += *plain;
    }
    const fs::path track = temp->path() / (audio ? "audio.ts" : "video.ts");
    // The temporary stream is closed at the end of this statement, so ffprobe finds the file
    // complete.
    std::ofstream(track, std::ios::binary) << joined;
    const auto probe = testing::launchers::run_command({"ffprobe", "-v", "error", track.string()});
    ASSERT_TRUE(probe.has_value()) << probe.error();
    EXPECT_EQ(probe->exit_code, 0);
    // At this log level ffprobe prints errors alone, and it can report some and still exit with 0.
    EXPECT_EQ(probe->err, "");
  }
}

// Init section and segments are consecutive ranges of the one file, to its last byte.
TEST_F(StreamFixturesTest, SingleFileFragmentedMp4IsPlannedAsConsecutiveRanges) {
  const auto [text, address] = local("fmp4/index.m3u8");
  const auto media = parse_hls_media_playlist(text).value();
  const auto plan = plan_hls_media_playlist(address.href(), false, text, media, address);
  ASSERT_TRUE(plan.has_value()) << records::debug_text(plan.error());
  EXPECT_EQ(plan->extension, "mp4");
  // The init section and at least one media segment.
  ASSERT_GE(plan->segments.size(), 2u);
  // The end of the previous range. Since ranges leave out their end, [0, 800) has to be followed
  // by one that starts at 800; a gap or an overlap fails.
  std::uint64_t next = 0;
  for (const PlannedSegment& s : plan->segments) {
    EXPECT_EQ(s.url, "https://fixtures.example/fmp4/index.m4s");
    ASSERT_TRUE(s.range.has_value());
    EXPECT_EQ(s.range->start, next);
    next = s.range->end;
  }
  EXPECT_EQ(next, fs::file_size(streams_.root / "fmp4" / "index.m4s"));
}

class DashFixture : public StreamFixturesTest, public ::testing::WithParamInterface<const char*> {};

// Template manifests name exactly the files ffmpeg wrote; the list names byte ranges that cover
// its one file.
TEST_P(DashFixture, SegmentUrlsAreTheFilesOnDisk) {
  const std::string folder = GetParam();
  const auto [text, address] = local(folder + "/manifest.mpd");
  const auto mpd = read_mpd(text);
  ASSERT_TRUE(mpd.has_value()) << mpd.error();
  const auto plan = select_dash_representations(*mpd, address, records::variant_selection::Best{});
  ASSERT_TRUE(plan.has_value()) << records::debug_text(plan.error());
  ASSERT_EQ(plan->tracks.size(), 1u);
  // A set, because the list manifest plans several ranges of one file, which must count once.
  std::set<fs::path> planned;
  std::uint64_t next = 0;
  for (const PlannedSegment& s : plan->tracks[0].segments) {
    const fs::path file = file_of(streams_, s.url);
    planned.insert(file);
    // Templates plan whole files without a range, so next stays 0 for them and is compared with
    // the file size for dash_list alone.
    if (s.range) {
      EXPECT_EQ(s.range->start, next);
      next = s.range->end;
    }
  }
  std::set<fs::path> written;
  for (const auto& entry : fs::directory_iterator(streams_.root / folder)) {
    if (entry.path().filename() != "manifest.mpd") written.insert(entry.path());
  }
  EXPECT_EQ(planned, written);
  if (folder == "dash_list") {
    EXPECT_EQ(next, fs::file_size(*written.begin()));
  }
}

// Folder names below the fixture root, which the test body also uses to pick out the list case.
INSTANTIATE_TEST_SUITE_P(Manifests, DashFixture, ::testing::Values("dash_timeline", "dash_duration", "dash_list"));

}  // namespace
}  // namespace nuvex::engine::media
