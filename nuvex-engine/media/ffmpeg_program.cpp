/*
 * Picks the remux program, keeping even an empty configured path unchanged.
 */
#include "nuvex-engine/media/ffmpeg_program.hpp"

namespace nuvex::engine::media {

FfmpegProgram ffmpeg_program(const std::optional<std::string>& path) {
  return FfmpegProgram{path.value_or("ffmpeg"), 0};
}

}  // namespace nuvex::engine::media
