#include "nuvex-engine/media/ffmpeg_program.hpp"

namespace nuvex::engine::http {

FfmpegProgram ffmpeg_program(const std::optional<std::string>& path) {
  return FfmpegProgram{path.value_or("ffmpeg"), 0};
}

}  // namespace nuvex::engine::http
