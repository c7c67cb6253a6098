/*
 * Puts either failure into words; `NeedMore` is taken from the variant only after `NoIndex` has
 * been ruled out.
 */
#include "nuvex-video/index/media_index_error.hpp"

namespace nuvex::video::index {

std::string message(const MediaIndexError& error) {
  if (const auto* none = std::get_if<NoIndex>(&error)) return "no index at the start of the file: " + none->reason;
  return "the index goes on past the bytes read (needs " + std::to_string(std::get<NeedMore>(error).bytes) + ")";
}

}  // namespace nuvex::video::index
