/*
 * Builds a folder tree of HLS and DASH streams, one ffmpeg run per layout, and hands out its path
 * together with the AES key of the encrypted one. The builder writes the key files first, because
 * the HLS run reads them, then runs the encodes one after another and returns the first failure.
 * The cache is given that builder and the manifest path of the last run.
 */
#include "testing/stream_fixtures/stream_fixtures.hpp"

#include <fstream>
#include <system_error>
#include <vector>

#include "testing/fixtures/cached_folder.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::testing::stream_fixtures {
namespace {

namespace fs = std::filesystem;

// The same bytes go raw into keys/k.bin and out through StreamFixtures::key. They are not read
// back from the file, so a cached folder built with other bytes would no longer match this array.
constexpr std::array<std::uint8_t, 16> kKey{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                            0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};

const std::vector<std::string> kPattern{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=6"};
// A group of 10 frames at 10 frames a second gives a key frame at least once a second, so the 1
// second HLS and 2 second DASH segments can be cut where asked.
const std::vector<std::string> kH264{"-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p"};

// Puts the program and the options common to the runs in front, then appends the parts in order.
// The order matters: ffmpeg applies options to the file that follows them, so inputs come first
// and the output name last.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::expected<void, std::string> run_in(const fs::path& folder, std::vector<std::string> argv) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected("cannot create " + folder.string() + ": " + ec.message());
  // ffmpeg writes relative to its working folder: env -C starts it there.
  std::vector<std::string> wrapped{"env", "-C", folder.string()};
  // Copied, not moved: argv is still needed for the failure text below.
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  auto result = launchers::run_command(std::move(wrapped), std::chrono::minutes(3));
  if (!result) return std::unexpected(result.error());
  if (result->exit_code != 0) {
    std::string line;
    for (const auto& a : argv) line += a + " ";
    return std::unexpected("ffmpeg failed (" + std::to_string(result->exit_code) + "): " + line + "\n" + result->err);
  }
  return {};
}

std::expected<void, std::string> build(const fs::path& root) {
  std::error_code ec;
  fs::create_directories(root / "keys", ec);
  if (ec) return std::unexpected("cannot create " + root.string() + ": " + ec.message());
  {
    // The inner scope closes the stream, so the key is on disk before ffmpeg opens it.
    std::ofstream key(root / "keys" / "k.bin", std::ios::binary);
    key.write(reinterpret_cast<const char*>(kKey.data()), kKey.size());
  }
  fs::create_directories(root / "hls", ec);
  {
    // The first line is the URI written into the playlists, the second the path ffmpeg reads the
    // key from. Only the URI outlives the build, so the playlists stay valid when the folder is
    // renamed.
    std::ofstream info(root / "hls" / "key.info");
    info << "/keys/k.bin\n" << (root / "keys" / "k.bin").string() << "\n";
  }
  // One picture is split and one copy scaled down, giving two videos and one tone. The stream map
  // numbers them 0, 1 and 2, which %v puts into the folder names.
  auto hls = run_in(root / "hls",
                    join({{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=4", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=4", "-filter_complex", "[0:v]split=2[a][b];[b]scale=160:120[b2]",
                           "-map", "[a]", "-map", "[b2]", "-map", "1:a"},
                          kH264,
                          {"-b:v:0", "300k", "-b:v:1", "150k", "-c:a", "aac", "-b:a", "64k", "-f", "hls", "-hls_time",
                           "1", "-hls_playlist_type", "vod", "-hls_key_info_file", "key.info", "-master_pl_name",
                           "master.m3u8", "-var_stream_map", "v:0,agroup:aud v:1,agroup:aud a:0,agroup:aud",
                           "-hls_segment_filename", "stream_%v/seg%d.ts", "stream_%v/index.m3u8"}}));
  if (!hls) return hls;
  auto fmp4 = run_in(root / "fmp4", join({kPattern, kH264,
                                          {"-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod",
                                           "-hls_segment_type", "fmp4", "-hls_flags", "single_file", "index.m3u8"}}));
  if (!fmp4) return fmp4;
  auto timeline = run_in(root / "dash_timeline", join({kPattern, kH264, {"-f", "dash", "-seg_duration", "2", "manifest.mpd"}}));
  if (!timeline) return timeline;
  auto duration = run_in(root / "dash_duration",
                         join({kPattern, kH264, {"-f", "dash", "-seg_duration", "2", "-use_timeline", "0", "manifest.mpd"}}));
  if (!duration) return duration;
  auto list = run_in(root / "dash_list", join({kPattern, kH264,
                                               {"-f", "dash", "-seg_duration", "2", "-use_template", "0", "-single_file",
                                                "1", "manifest.mpd"}}));
  if (!list) return list;
  // The tone lasts 6 seconds to match the length of the pattern.
  return run_in(root / "dash_av", join({kPattern, {"-f", "lavfi", "-i", "sine=frequency=440:duration=6"}, kH264,
                                        {"-map", "0:v", "-map", "1:a", "-c:a", "aac", "-b:a", "64k", "-f", "dash",
                                         "-seg_duration", "2", "manifest.mpd"}}));
}

}  // namespace

// The arguments start after the program name, which join adds, and must end with the output file.
std::expected<void, std::string> run_ffmpeg(const fs::path& folder, const std::vector<std::string>& args) {
  return run_in(folder, join({args}));
}

// The probe runs once per process and its answer is kept. A program that cannot be started and one
// that exits with an error both count as absent.
bool ffmpeg_available() {
  static const bool available = [] {
    auto result = launchers::run_command({"ffmpeg", "-hide_banner", "-version"}, std::chrono::seconds(60));
    return result && result->exit_code == 0;
  }();
  return available;
}

std::expected<StreamFixtures, std::string> stream_fixtures() {
  auto root = fixtures::cached_folder("streams-v2", fs::path("dash_av") / "manifest.mpd", build);
  if (!root) return std::unexpected(root.error());
  return StreamFixtures{*root, kKey};
}

}  // namespace nuvex::testing::stream_fixtures
