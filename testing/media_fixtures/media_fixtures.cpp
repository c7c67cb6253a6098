/*
 * Builds a folder of small media samples with ffmpeg plus some bytes written by hand, and returns
 * the paths in it. The folder comes from a cache that calls the build function to fill it and
 * knows a finished one by its last file. The build runs its ffmpeg commands in a fixed order,
 * since some read the output of earlier ones, then makes the EXIF picture, the random files and
 * the subtitles.
 */
#include "testing/media_fixtures/media_fixtures.hpp"

#include <fstream>
#include <string>
#include <vector>

#include "testing/fixtures/cached_folder.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/stream_fixtures/stream_fixtures.hpp"

namespace nuvex::testing::media_fixtures {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// At 25 frames a second, equal minimum and maximum keyframe distances of 25 with scene detection
// off put keyframes at frames 0, 25, 50 and so on, one each second.
const Args kH264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25", "-keyint_min", "25",
                 "-sc_threshold", "0"};

// Order counts: ffmpeg applies options to the next file named, so inputs come first, then the
// encoder options, and the output name last.
Args join(std::initializer_list<Args> parts) {
  Args all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Args video(int seconds) {
  return {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=" + std::to_string(seconds)};
}
Args tone(int seconds) { return {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds)}; }

std::expected<void, std::string> write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also catches a write that fails only at that
  // point.
  out.close();
  if (!out) return std::unexpected("cannot write " + path.string());
  return {};
}

std::expected<std::string, std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + path.string());
  // An empty file gives an empty string and no error; the caller has to check the size.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An APP1 segment holding an EXIF block with one tag: orientation 6 (turn 90 degrees clockwise).
std::string exif_orientation_6() {
  // The explicit length is needed because the text contains zero bytes, at the first of which a
  // plain conversion would stop. It adds up as 8 for the header, 2 for the count, 12 for the entry
  // and 4 for the final offset, 26 in all.
  const std::string tiff{"II*\0\x08\0\0\0"                     // little endian, first IFD at 8
                         "\x01\0"                              // one entry
                         "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"  // 0x0112 SHORT, count 1, value 6
                         "\0\0\0\0",                           // no next IFD
                         26};
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  // A JPEG segment's length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, stored
  // high byte first as 00 22, unlike the little-endian block inside.
  const std::size_t length = payload.size() + 2;
  std::string segment{"\xff\xe1"};
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xff);
  return segment + payload;
}

std::expected<void, std::string> build(const fs::path& root) {
  using stream_fixtures::run_ffmpeg;
  // cover.mp3 reads cover.png and rotated.mp4 reads unrotated.mp4, so each must come after its
  // source. The names are relative to root.
  const std::vector<Args> runs{
      join({video(4), tone(4), kH264, {"-c:a", "aac", "-b:a", "64k", "-shortest", "muxed.mp4"}}),
      join({video(4), kH264, {"video_only.mp4"}}),
      join({tone(4), {"-c:a", "aac", "-b:a", "64k", "audio_only.m4a"}}),
      join({tone(4), {"-c:a", "libopus", "-b:a", "48k", "audio_only.opus"}}),
      join({video(2), {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-tag:v", "hvc1",
                       "-pix_fmt", "yuv420p", "hevc.mp4"}}),
      {"-f", "lavfi", "-i", "testsrc2=size=64x64", "-frames:v", "1", "-update", "1", "cover.png"},
      join({tone(3), {"-i", "cover.png", "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-b:a", "64k", "-c:v",
                      "png", "-disposition:v", "attached_pic", "-id3v2_version", "3", "cover.mp3"}}),
      // The display matrix is only written on a stream copy by this ffmpeg.
      join({video(2), kH264, {"unrotated.mp4"}}),
      {"-i", "unrotated.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90", "rotated.mp4"},
      {"-f", "lavfi", "-i", "color=c=red@0.5:size=64x64,format=rgba", "-frames:v", "1", "-update", "1", "alpha.png"},
      {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=1", "animated.gif"},
      {"-f", "lavfi", "-i", "testsrc2=size=160x120", "-frames:v", "1", "still.gif"},
      {"-f", "lavfi", "-i", "testsrc2=size=64x64", "-frames:v", "1", "-c:v", "libaom-av1", "-still-picture", "1",
       "-cpu-used", "8", "still.avif"},
      {"-f", "lavfi", "-i", "testsrc2=size=320x240", "-frames:v", "1", "-update", "1", "plain.jpg"},
  };
  for (const auto& args : runs) {
    // The first failing run ends the build with its own error, before the marker file is written.
    if (auto ran = run_ffmpeg(root, args); !ran) return ran;
  }
  // The EXIF segment goes right after the start-of-image marker.
  auto jpeg = read_file(root / "plain.jpg");
  if (!jpeg) return std::unexpected(jpeg.error());
  // The splice below needs the two bytes of the start marker.
  if (jpeg->size() < 2) return std::unexpected("plain.jpg is empty");
  std::error_code ec;
  // Both files were only sources for others. Errors in removing them go to ec and do not fail the
  // build.
  fs::remove(root / "plain.jpg", ec);
  fs::remove(root / "unrotated.mp4", ec);
  // The new segment is 36 bytes, the marker and the 34 counted above, so the result is that much
  // longer than plain.jpg.
  if (auto w = write_file(root / "exif_orientation_6.jpg", jpeg->substr(0, 2) + exif_orientation_6() + jpeg->substr(2)); !w) {
    return w;
  }
  // The extension promises a media type that the content does not have, here and in the next file.
  if (auto w = write_file(root / "random_bytes.mp4", fixtures::content_bytes(114, 0, 4096)); !w) return w;
  if (auto w = write_file(root / "random_bytes.heic", fixtures::content_bytes(115, 0, 4096)); !w) return w;
  // WebVTT needs its header line and writes milliseconds after a dot; the SRT text below numbers
  // its cues and uses a comma. Times and words are the same in both, so change them together.
  const std::string vtt = "WEBVTT\n\n00:00:00.500 --> 00:00:01.500\nFirst cue\n\n00:00:02.000 --> 00:00:03.000\nSecond cue\n";
  if (auto w = write_file(root / "subtitles.vtt", vtt); !w) return w;
  const std::string srt = "1\n00:00:00,500 --> 00:00:01,500\nFirst cue\n\n2\n00:00:02,000 --> 00:00:03,000\nSecond cue\n";
  return write_file(root / "subtitles.srt", srt);  // the last file: its presence marks a complete folder
}

}  // namespace

std::expected<MediaFixtures, std::string> media_fixtures() {
  // The marker name must match the last file build writes. A finished folder is reused, so a
  // change to what build makes shows up on such a machine only under a new folder name.
  auto root = fixtures::cached_folder("media-v1", "subtitles.srt", build);
  if (!root) return std::unexpected(root.error());
  const fs::path& r = *root;
  // The values are matched to the fields by position and are all paths, so a wrong order would
  // still compile. Keep this list in step with the struct.
  return MediaFixtures{r,
                       r / "muxed.mp4",
                       r / "video_only.mp4",
                       r / "audio_only.m4a",
                       r / "audio_only.opus",
                       r / "hevc.mp4",
                       r / "cover.png",
                       r / "cover.mp3",
                       r / "rotated.mp4",
                       r / "alpha.png",
                       r / "animated.gif",
                       r / "still.gif",
                       r / "still.avif",
                       r / "exif_orientation_6.jpg",
                       r / "random_bytes.mp4",
                       r / "random_bytes.heic",
                       r / "subtitles.vtt",
                       r / "subtitles.srt"};
}

}  // namespace nuvex::testing::media_fixtures
