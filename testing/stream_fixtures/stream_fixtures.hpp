#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

// HLS and DASH streams made by Debian's ffmpeg from its test pattern, for tests that plan,
// fetch and join real segments. Built once per machine (cached beside the content files, in a
// folder made under a temporary name and renamed into place) and shared by every test process.
namespace nuvex::testing::stream_fixtures {

// The folder of the streams, to be served as it is (paths below are relative to it):
// - hls/master.m3u8: two video variants (320x240 and 160x120) and an audio group; every media
//   playlist under hls/stream_N/ is AES-128 encrypted with `key`, whose URI is the
//   root-relative "/keys/k.bin" (the file keys/k.bin);
// - fmp4/index.m3u8: fragmented MP4 in one file (index.m4s) with byte ranges and an init map;
// - dash_timeline/, dash_duration/ and dash_list/ (each manifest.mpd): a SegmentTemplate with a
//   SegmentTimeline, one with @duration, and a SegmentList of byte ranges in one file;
// - dash_av/manifest.mpd: six seconds of video and an AAC audio track, each a SegmentTimeline.
struct StreamFixtures {
  std::filesystem::path root;
  std::array<std::uint8_t, 16> key{};
};

// Whether an ffmpeg program is on PATH (tests skip without it).
bool ffmpeg_available();

// Runs ffmpeg quietly (no prompt, files overwritten) with `args` in `folder`, which it makes first;
// the failure gives the command and ffmpeg's output. For other fixture builders.
std::expected<void, std::string> run_ffmpeg(const std::filesystem::path& folder, const std::vector<std::string>& args);

// The streams, built on first use; the failure says which ffmpeg run failed and its output.
std::expected<StreamFixtures, std::string> stream_fixtures();

}  // namespace nuvex::testing::stream_fixtures
