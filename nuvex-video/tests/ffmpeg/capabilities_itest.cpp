/*
 * Asks the installed ffmpeg for its encoders, muxers and filters and looks up each needed name in
 * the matching listing. It runs the real program, so it needs /usr/bin/ffmpeg to be present.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "nuvex-video/ffmpeg/encoders.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/process/run_tool.hpp"

namespace nuvex::video::ffmpeg {
namespace {

// Every encoder, format and filter the media command lines use, against Debian's ffmpeg. The
// listings all name an entry by the second word of its line.
TEST(FfmpegCapabilities, DebiansFfmpegOffersWhatTheMediaCommandsUse) {
  const auto encoders = ffmpeg_encoders("/usr/bin/ffmpeg");
  ASSERT_NE(encoders, nullptr);
  // A failed run is recorded without ending the test and yields empty text, so its names are then
  // reported as missing too.
  const auto listing = [](const char* what) {
    auto run = process::run_tool(tools::ToolKind::ffmpeg, "/usr/bin/ffmpeg", {"-hide_banner", what}, std::chrono::seconds(60));
    EXPECT_TRUE(run && run->success()) << what;
    return run ? run->stdout : std::string();
  };
  const std::string muxers = listing("-muxers");
  const std::string filters = listing("-filters");
  // The rows refer to the listings above instead of copying them, so those strings must outlive
  // the table.
  const struct {
    const char* kind;
    const std::string& text;
    std::vector<const char*> names;
  } wanted[] = {
      {"encoder", *encoders,
       {"libx264", "libvpx-vp9", "libopus", "libmp3lame", "libvorbis", "libwebp", "aac", "flac", "pcm_s16le", "mjpeg",
        "png", "mov_text", "webvtt"}},
      {"format", muxers,
       {"mp4", "ipod", "matroska", "webm", "mp3", "ogg", "opus", "flac", "wav", "image2", "webp", "gif", "null",
        "ffmetadata"}},
      {"filter", filters, {"scale", "format", "negate", "premultiply", "fps", "split", "palettegen", "paletteuse"}},
  };
  // Gaps are gathered before the single check, so one failure names them all, for example "encoder
  // aac; filter fps; ".
  std::string missing;
  for (const auto& group : wanted) {
    for (const char* name : group.names) {
      if (!media::encoder_listed(group.text, name)) missing += std::string(group.kind) + " " + name + "; ";
    }
  }
  EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace nuvex::video::ffmpeg
