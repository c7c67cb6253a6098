#pragma once

#include <string>
#include <vector>

namespace nuvex::video::media::convert {

// For an ffmpeg without "libvorbis": the first argument that is exactly "libvorbis" becomes
// "vorbis" followed by "-strict" "-2" "-ac" "2" (ffmpeg's own encoder is experimental and writes
// stereo only); the arguments after it keep their order. A list without it stays as it is.
void use_native_vorbis(std::vector<std::string>& args);

}  // namespace nuvex::video::media::convert
