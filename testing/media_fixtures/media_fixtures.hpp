#pragma once

#include <expected>
#include <filesystem>
#include <string>

// Small media files made by Debian's ffmpeg from its lavfi sources, for the tests of the media
// code. Built once per machine (cached beside the content files, in a folder made under a
// temporary name and renamed into place) and shared by every test process. Tests must not change
// them: copy a file first to work on it.
namespace nuvex::testing::media_fixtures {

struct MediaFixtures {
  std::filesystem::path root;
  std::filesystem::path muxed;           // muxed.mp4: H.264 and AAC, 4 s, 320x240, 25 fps, a keyframe each second
  std::filesystem::path video_only;      // video_only.mp4: the same video, no audio
  std::filesystem::path audio_aac;       // audio_only.m4a: AAC, 4 s
  std::filesystem::path audio_opus;      // audio_only.opus: Opus, 4 s
  std::filesystem::path hevc;            // hevc.mp4: HEVC (hvc1), 2 s, 320x240
  std::filesystem::path cover_png;       // cover.png: 64x64 RGB picture
  std::filesystem::path mp3_with_cover;  // cover.mp3: MP3, 3 s, with cover.png as attached picture
  std::filesystem::path rotated;         // rotated.mp4: H.264 320x240, 2 s, displayed turned by 90 degrees
  std::filesystem::path alpha_png;       // alpha.png: 64x64 RGBA, half transparent
  std::filesystem::path animated_gif;    // animated.gif: 10 frames, 160x120
  std::filesystem::path still_gif;       // still.gif: one frame, 160x120
  std::filesystem::path avif;            // still.avif: one AV1 picture, 64x64
  std::filesystem::path exif_rotated_jpeg;  // exif_orientation_6.jpg: 320x240 with EXIF orientation 6 spliced in
  std::filesystem::path random_mp4;      // random_bytes.mp4: 4096 random bytes
  std::filesystem::path random_heic;     // random_bytes.heic: 4096 random bytes
  std::filesystem::path webvtt;          // subtitles.vtt: two cues
  std::filesystem::path srt;             // subtitles.srt: the same two cues
};

// The files, built on first use; the failure says which ffmpeg run failed and its output.
std::expected<MediaFixtures, std::string> media_fixtures();

}  // namespace nuvex::testing::media_fixtures
