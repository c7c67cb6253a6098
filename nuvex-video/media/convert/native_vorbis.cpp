/*
 * Swaps the Vorbis encoder in a finished argument list, comparing whole arguments, so a path that
 * merely contains the name stays untouched.
 */
#include "nuvex-video/media/convert/native_vorbis.hpp"

#include <algorithm>
#include <array>

namespace nuvex::video::media::convert {

void use_native_vorbis(std::vector<std::string>& args) {
  const auto found = std::find(args.begin(), args.end(), "libvorbis");
  if (found == args.end()) return;
  *found = "vorbis";
  static const std::array<std::string, 4> kNativeVorbis{"-strict", "-2", "-ac", "2"};
  args.insert(found + 1, kNativeVorbis.begin(), kNativeVorbis.end());
}

}  // namespace nuvex::video::media::convert
