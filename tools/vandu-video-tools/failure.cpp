/*
 * Lets a caller report an error and return its exit code in one statement.
 */
#include "failure.hpp"

#include <cstdio>

namespace vandu_video_tools {

int fail(const std::string& text) {
  std::fprintf(stderr, "vandu-video-tools: %s\n", text.c_str());
  return 1;
}

}  // namespace vandu_video_tools
