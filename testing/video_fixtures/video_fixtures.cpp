/*
 * Generates a folder of small test videos, subtitles, manifests and web pages with ffmpeg, and
 * serves a copy of it through nginx. `build` fills the folder and is handed to the cache by
 * `video_fixtures`. It encodes clip.mp4 first, since the poster, the DASH files and the HLS
 * variants are all derived from it, and stops at the first step that fails. `serve_video_fixtures`
 * copies the folder, starts the server on the copy and only then writes the JSON-LD pages, which
 * need the server's port.
 */
#include "testing/video_fixtures/video_fixtures.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "testing/fixtures/cached_folder.hpp"
#include "testing/stream_fixtures/stream_fixtures.hpp"

namespace nuvex::testing::video_fixtures {
namespace {

namespace fs = std::filesystem;
using stream_fixtures::run_ffmpeg;

// At the sources' 25 frames a second, "-g 25" puts a keyframe at least once a second. Fragments
// and HLS segments can begin only at keyframes, so the two-second HLS cuts rely on this.
const std::vector<std::string> kAv{"-c:v", "libx264", "-preset", "ultrafast", "-profile:v", "baseline", "-g", "25",
                                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "64k"};

// Two inputs, the picture as input 0 and the tone as input 1. These are input options, so they
// have to precede the codec options and the output name in the argument list.
std::vector<std::string> sources(const std::string& size, int seconds) {
  const std::string d = std::to_string(seconds);
  return {"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25:duration=" + d, "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=44100:duration=" + d};
}

// Joins the parts in the order given, which matters because ffmpeg applies options to the next
// input or output named after them.
std::vector<std::string> cat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

bool write_file(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Flushing before the test brings out errors that buffering would hide until the destructor. A
  // file that didn't open gives false here as well.
  return static_cast<bool>(out.flush());
}

// The page names its media by relative paths, so it works unchanged under any path prefix that
// also holds the files.
constexpr std::string_view kVideoPage = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Test pattern clip</title></head>
<body>
<video controls poster="poster.jpg" width="320" height="240">
  <source src="clip.mp4" type="video/mp4">
  <track kind="subtitles" src="en.vtt" srclang="en" label="English">
  <track kind="subtitles" src="de.vtt" srclang="de" label="Deutsch">
</video>
</body></html>
)";

constexpr std::string_view kTwoVideosPage = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Two clips</title></head>
<body>
<video controls src="clip.mp4"></video>
<video controls src="short.mp4"></video>
</body></html>
)";

constexpr std::string_view kEnglish = "WEBVTT\n\n00:00:00.000 --> 00:00:03.000\nThe test pattern\n\n00:00:03.000 --> 00:00:06.000\nA tone of 440 Hz\n";
constexpr std::string_view kGerman = "WEBVTT\n\n00:00:00.000 --> 00:00:03.000\nDas Testbild\n\n00:00:03.000 --> 00:00:06.000\nEin Ton von 440 Hz\n";

// Two representations, each a whole file by BaseURL: the on-demand profile.
constexpr std::string_view kManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-on-demand:2011" type="static"
     mediaPresentationDuration="PT6S" minBufferTime="PT2S">
  <Period id="0" start="PT0S">
    <AdaptationSet id="0" contentType="video" mimeType="video/mp4" segmentAlignment="true">
      <Representation id="video" codecs="avc1.42c00d" bandwidth="300000" width="320" height="240" frameRate="25">
        <BaseURL>video.mp4</BaseURL>
      </Representation>
    </AdaptationSet>
    <AdaptationSet id="1" contentType="audio" mimeType="audio/mp4" lang="en">
      <Representation id="audio" codecs="mp4a.40.2" bandwidth="64000" audioSamplingRate="44100">
        <BaseURL>audio.m4a</BaseURL>
      </Representation>
    </AdaptationSet>
  </Period>
</MPD>
)";

// The WebM pair: VP9 video and Opus audio, each a whole file by BaseURL.
constexpr std::string_view kWebmManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:webm-on-demand:2012" type="static"
     mediaPresentationDuration="PT6S" minBufferTime="PT2S">
  <Period id="0" start="PT0S">
    <AdaptationSet id="0" contentType="video" mimeType="video/webm" segmentAlignment="true">
      <Representation id="video" codecs="vp9" bandwidth="300000" width="320" height="240" frameRate="25">
        <BaseURL>video.webm</BaseURL>
      </Representation>
    </AdaptationSet>
    <AdaptationSet id="1" contentType="audio" mimeType="audio/webm" lang="en">
      <Representation id="audio" codecs="opus" bandwidth="64000" audioSamplingRate="48000">
        <BaseURL>audio.webm</BaseURL>
      </Representation>
    </AdaptationSet>
  </Period>
</MPD>
)";

// Reads the big-endian 32-bit size that starts an MP4 box: bytes 00 00 02 1C give 540. The caller
// must make sure that four bytes exist at `at`.
std::uint64_t box_size_at(const std::string& bytes, std::size_t at) {
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < 4; ++i) size = (size << 8) | static_cast<unsigned char>(bytes[at + i]);
  return size;
}

// A copy of a fragmented MP4 with a `free` box of `padding` bytes put in front of its sidx: the
// index then lies farther in than a section download reads.
std::expected<void, std::string> pad_before_sidx(const fs::path& from, const fs::path& to, std::uint64_t padding) {
  std::ifstream in(from, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t pos = 0;
  // Steps over the top-level boxes by their sizes. A box starts with a 4-byte size and a 4-byte
  // type, hence the 8 bytes that must remain and the comparison at `pos + 4`.
  while (pos + 8 <= bytes.size() && bytes.compare(pos + 4, 4, "sidx") != 0) {
    const std::uint64_t size = box_size_at(bytes, pos);
    // A size counts its own 8-byte header, so smaller values can't be stepped over; a zero would
    // keep the loop in place forever. The format's special sizes 0 (up to the end of the file) and
    // 1 (64-bit size follows) are refused here too.
    if (size < 8) return std::unexpected("no sidx in " + from.string());
    pos += size;
  }
  // Reached with no sidx when the walk ran off the end, also when a box claims more bytes than the
  // file has.
  if (pos + 8 > bytes.size()) return std::unexpected("no sidx in " + from.string());
  // The size includes the header and must fit in 32 bits: 5 MiB of padding gives 5242888, written
  // as 00 50 00 08. The sidx counts its offsets from its own end, so moving it together with what
  // follows leaves them right.
  const std::uint64_t size = padding + 8;
  std::string box{static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                  static_cast<char>(size)};
  box += "free" + std::string(padding, '\0');
  if (!write_file(to, bytes.substr(0, pos) + box + bytes.substr(pos))) return std::unexpected("cannot write " + to.string());
  return {};
}

// VP9 and Opus with their Cues in front of the clusters, and the video once more with the Cues at
// the end (as a plain WebM muxer writes them).
std::expected<void, std::string> build_webm(const fs::path& root) {
  // Shared by both video files, so they differ in how they are muxed and not in the encoding
  // settings. The equal "-g" and "-keyint_min" pin the keyframes to every 25 frames, one second
  // apart.
  const std::vector<std::string> vp9{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=6", "-c:v", "libvpx-vp9",
                                     "-deadline", "realtime", "-cpu-used", "8", "-g", "25", "-keyint_min", "25", "-b:v", "300k"};
  const std::vector<std::string> cues_front{"-dash", "1", "-cues_to_front", "1", "-f", "webm"};
  if (auto r = run_ffmpeg(root / "webm", cat({vp9, cues_front, {"video.webm"}})); !r) return r;
  // The tone is sampled at 48000 Hz, a rate Opus supports (44100 isn't one) and the one the
  // manifest states. The cluster limit is in milliseconds, so a cluster spans about two seconds
  // and the six seconds of sound get several Cues to index.
  if (auto r = run_ffmpeg(root / "webm", cat({{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=6", "-c:a",
                                               "libopus", "-b:a", "64k", "-cluster_time_limit", "2000"},
                                              cues_front, {"audio.webm"}}));
      !r) {
    return r;
  }
  // Leaves out `cues_front`, so the muxer writes the Cues after the clusters, its default.
  if (auto r = run_ffmpeg(root / "webm", cat({vp9, {"-f", "webm", "video_cues_end.webm"}})); !r) return r;
  if (!write_file(root / "webm" / "manifest.mpd", kWebmManifest)) return std::unexpected("cannot write the WebM manifest");
  return {};
}

// The order of the steps is part of the contract: clip.mp4 comes before everything that reads it,
// and dash/video.mp4 before its padded copy.
std::expected<void, std::string> build(const fs::path& root) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return std::unexpected("cannot create " + root.string() + ": " + ec.message());
  // "+faststart" moves the index in front of the media data, so a reader can start before it has
  // the whole file. "-shortest" ends the output with the shorter of the two streams.
  if (auto r = run_ffmpeg(root, cat({sources("320x240", 6), kAv, {"-movflags", "+faststart", "-shortest", "clip.mp4"}})); !r) return r;
  if (auto r = run_ffmpeg(root, cat({sources("320x240", 2), kAv, {"-movflags", "+faststart", "-shortest", "short.mp4"}})); !r) return r;
  // With "-ss" after the input, ffmpeg decodes from the start and discards the first second, then
  // writes a single frame.
  if (auto r = run_ffmpeg(root, {"-i", "clip.mp4", "-ss", "1", "-frames:v", "1", "poster.jpg"}); !r) return r;
  // Fragmented files with one index (sidx) at the front, as on-demand DASH serves them.
  const std::vector<std::string> fragmented{"-movflags", "frag_keyframe+empty_moov+default_base_moof+global_sidx"};
  // "-c copy" repackages the encoded stream without encoding it again, so the keyframes of
  // clip.mp4 decide where the fragments begin.
  if (auto r = run_ffmpeg(root / "dash", cat({{"-i", "../clip.mp4", "-map", "0:v", "-c", "copy"}, fragmented, {"video.mp4"}})); !r) return r;
  // "-f mp4" is needed because ffmpeg would otherwise pick its iPod muxer for the .m4a extension.
  if (auto r = run_ffmpeg(root / "dash", cat({{"-i", "../clip.mp4", "-map", "0:a", "-c", "copy"}, fragmented, {"-f", "mp4", "audio.m4a"}})); !r) {
    return r;
  }
  // The picture is split in two and one copy scaled down, while the audio is mapped twice so that
  // each variant has its own. `-var_stream_map` pairs video 0 with audio 0 and video 1 with audio
  // 1, and "%v" becomes the variant's number: stream_0/ and stream_1/. Six seconds in two-second
  // segments make three files a variant.
  auto hls = run_ffmpeg(root / "hls", cat({{"-i", "../clip.mp4", "-filter_complex", "[0:v]split=2[a][b];[b]scale=160:120[b2]", "-map", "[a]",
                                            "-map", "0:a", "-map", "[b2]", "-map", "0:a"},
                                           kAv,
                                           {"-b:v:0", "300k", "-b:v:1", "150k", "-f", "hls", "-hls_time", "2", "-hls_playlist_type",
                                            "vod", "-master_pl_name", "master.m3u8", "-var_stream_map", "v:0,a:0 v:1,a:1",
                                            "-hls_segment_filename", "stream_%v/seg%d.ts", "stream_%v/index.m3u8"}}));
  if (!hls) return hls;
  if (auto r = pad_before_sidx(root / "dash" / "video.mp4", root / "dash" / "video_free.mp4", 5 * 1024 * 1024); !r) return r;
  if (auto r = build_webm(root); !r) return r;
  // The chain stops at the first file that can't be written, and the one message below covers them
  // all.
  const bool written = write_file(root / "video.html", kVideoPage) && write_file(root / "two_videos.html", kTwoVideosPage) &&
                       write_file(root / "en.vtt", kEnglish) && write_file(root / "de.vtt", kGerman) &&
                       write_file(root / "dash" / "manifest.mpd", kManifest);
  if (!written) return std::unexpected("cannot write the pages under " + root.string());
  return {};
}

}  // namespace

std::expected<fs::path, std::string> video_fixtures() {
  return fixtures::cached_folder("video-pages-v2", fs::path("webm") / "manifest.mpd", build);
}

// Both arguments go into the JSON as they are, without escaping, so they mustn't hold quotes or
// backslashes. The slash is added here: `origin` must not end in one, nor `manifest` begin with
// one. The clip addresses name json_ld.html whichever manifest is given; their "#t=" values match
// the start offsets 0 and 2.
std::string json_ld_page(std::string_view origin, std::string_view manifest) {
  const std::string o(origin);
  return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Test pattern in parts</title>
<script type="application/ld+json">
{"@context": "https://schema.org", "@type": "VideoObject", "name": "Test pattern in parts",
 "description": "Six seconds of the test pattern with a tone.",
 "contentUrl": ")" + o + "/" + std::string(manifest) + R"(", "encodingFormat": "application/dash+xml",
 "duration": "PT6S", "uploadDate": "2024-03-05", "thumbnailUrl": ")" + o + R"(/poster.jpg",
 "hasPart": [
  {"@type": "Clip", "name": "Pattern", "startOffset": 0, "endOffset": 2, "url": ")" + o + R"(/json_ld.html#t=0"},
  {"@type": "Clip", "name": "Tone", "startOffset": 2, "endOffset": 6, "url": ")" + o + R"(/json_ld.html#t=2"}
 ]}
</script>
</head><body><p>A video in two parts.</p></body></html>
)";
}

std::expected<std::unique_ptr<VideoSite>, launchers::LaunchError> serve_video_fixtures() {
  auto root = video_fixtures();
  if (!root) return std::unexpected(launchers::LaunchError::failure(root.error()));
  auto dir = fixtures::TempDir::create("video-site");
  if (!dir) return std::unexpected(launchers::LaunchError::failure(dir.error()));
  std::error_code ec;
  // The site gets its own copy because pages are added to it below, and the cached folder is
  // shared by later runs.
  fs::copy(*root, dir->path(), fs::copy_options::recursive, ec);
  if (ec) return std::unexpected(launchers::LaunchError::failure("cannot copy the video fixtures: " + ec.message()));
  // /slow/ at 2 KiB a second a connection: the program's yt-dlp fetches up to 8 fragments side by
  // side, so the slow HLS page's three segments (80 to 99 kB) take about 50 s together, and a test
  // that stops, pauses or redownloads it once bytes have come does so well before its end on a
  // loaded machine (at 8 KiB a second they came in 13 s, and a pause once reached it after the
  // end). Bytes come at once still; a test that wants the page whole lifts the limit first.
  auto nginx = launchers::Nginx::start({.root = dir->path(), .limit_rate = 2 * 1024, .tls = false});
  if (!nginx) return std::unexpected(nginx.error());
  // `dir` is declared before `nginx` in `VideoSite`, and members are destroyed in reverse order,
  // so the server object goes before the folder it serves.
  auto site = std::make_unique<VideoSite>(VideoSite{std::move(*dir), std::move(*nginx), ""});
  // The port is known only once nginx has started, so the pages with absolute addresses are
  // written now, into the folder already being served. They exist by the time the caller receives
  // the site.
  site->origin = "http://127.0.0.1:" + std::to_string(site->nginx->port());
  if (!write_file(site->dir / "json_ld.html", json_ld_page(site->origin)) ||
      !write_file(site->dir / "json_ld_webm.html", json_ld_page(site->origin, "webm/manifest.mpd"))) {
    return std::unexpected(launchers::LaunchError::failure("cannot write the JSON-LD pages"));
  }
  return site;
}

}  // namespace nuvex::testing::video_fixtures
