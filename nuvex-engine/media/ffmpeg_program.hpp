#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace nuvex::engine::media {

// The external remux tool of a stream job: the program to run and one word of state that
// belongs to that job, starting at zero.
struct FfmpegProgram {
  std::string program;
  std::size_t state = 0;
  bool operator==(const FfmpegProgram&) const = default;
};

// The configured path when there is one, else the bare name "ffmpeg" (found through PATH).
FfmpegProgram ffmpeg_program(const std::optional<std::string>& path);

}  // namespace nuvex::engine::media
