/*
 * Fixes the folder's name and leaves the choice of its parent to platform::user_private_folder.
 */
#include "nuvex-video/tools/video_private_folder.hpp"

#include "nuvex-base/platform/private_folder.hpp"

namespace nuvex::video::tools {

std::filesystem::path video_private_folder(const platform::Environment& env) {
  return platform::user_private_folder(env, "vandu-video");
}

}  // namespace nuvex::video::tools
