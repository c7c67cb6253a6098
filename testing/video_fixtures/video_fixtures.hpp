#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/launch_error.hpp"
#include "testing/launchers/nginx.hpp"

// Media pages for the video tool, made by Debian's ffmpeg from its test sources: what the tool's
// generic extractor finds on real sites, on loopback. Built once per machine and cached like the
// stream fixtures (paths relative to the folder):
// - clip.mp4: 6 s of 320x240 H.264 and AAC; short.mp4: 2 s of the same; poster.jpg; en.vtt, de.vtt;
// - video.html: one <video> of clip.mp4 with the poster and two subtitle tracks (en, de);
// - two_videos.html: two <video> elements (clip.mp4, short.mp4): a playlist to the tool;
// - dash/manifest.mpd: an on-demand manifest of two plain files by BaseURL, dash/video.mp4
//   (fragmented, video only) and dash/audio.m4a (audio only), each with a sidx; dash/video_free.mp4,
//   the video with a `free` box of 5 MiB in front of its sidx;
// - webm/manifest.mpd: the same for webm/video.webm (VP9) and webm/audio.webm (Opus), each with
//   its Cues in front of the clusters; webm/video_cues_end.webm has them after the clusters;
// - hls/master.m3u8: two variants (320x240 and 160x120, each with its audio).
// Every file is also served under /slow/ at 8 KiB a second (until `lift_limit_rate`).
namespace nuvex::testing::video_fixtures {

// The cached folder, built on first use; the failure says which ffmpeg run failed.
std::expected<std::filesystem::path, std::string> video_fixtures();

// The page whose JSON-LD VideoObject names dash/manifest.mpd, with a duration of 6 s, an upload
// date, the poster as thumbnail and two Clip parts (chapters 0-2 s and 2-6 s): its addresses are
// absolute, so it is written for the origin that serves it ("http://127.0.0.1:PORT"). `manifest`
// is the path of the manifest it names.
std::string json_ld_page(std::string_view origin, std::string_view manifest = "dash/manifest.mpd");

// A copy of the fixtures with json_ld.html (the MP4 pair) and json_ld_webm.html (the WebM pair)
// written for the server's origin, served by nginx.
struct VideoSite {
  fixtures::TempDir dir;
  std::unique_ptr<launchers::Nginx> nginx;
  std::string origin;  // "http://127.0.0.1:PORT"

  std::string url(std::string_view path) const { return origin + "/" + std::string(path); }
};

std::expected<std::unique_ptr<VideoSite>, launchers::LaunchError> serve_video_fixtures();

}  // namespace nuvex::testing::video_fixtures
