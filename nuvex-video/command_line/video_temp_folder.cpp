/*
 * Names the video tools' folder and leaves the choice of its parent to the platform helper.
 */
#include "nuvex-video/command_line/video_temp_folder.hpp"

#include "nuvex-base/platform/private_folder.hpp"

namespace nuvex::video::command_line {

std::filesystem::path video_temp_folder(const platform::Environment& env) {
  return platform::private_runtime_folder(env, "vandu-video");
}

}  // namespace nuvex::video::command_line
