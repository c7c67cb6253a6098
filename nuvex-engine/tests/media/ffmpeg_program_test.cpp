/*
 * Checks that a configured ffmpeg path is used as given, and that without one the bare name
 * "ffmpeg" is used.
 */
#include "nuvex-engine/media/ffmpeg_program.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nuvex::engine::media {
namespace {

TEST(FfmpegProgram, UsesTheConfiguredPathOrTheBareName) {
  EXPECT_EQ(ffmpeg_program(std::string("/opt/ff/ffmpeg")), (FfmpegProgram{"/opt/ff/ffmpeg", 0}));
  EXPECT_EQ(ffmpeg_program(std::nullopt), (FfmpegProgram{"ffmpeg", 0}));
}

}  // namespace
}  // namespace nuvex::engine::media
