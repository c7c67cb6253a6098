/*
 * Decides from the text alone, without touching the disk, whether a name stays directly inside a
 * folder it is joined to.
 */
#include "nuvex-video/tools/plain_file_name.hpp"

namespace nuvex::video::tools {

bool is_plain_file_name(std::string_view text) {
  if (text.empty() || text == "." || text == "..") return false;
  return text.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace nuvex::video::tools
