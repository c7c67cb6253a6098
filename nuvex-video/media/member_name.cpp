/*
 * Reduces a '/'-separated path to its last part and rejects parts that name no file: "a/b/" and
 * "a/.." give none.
 */
#include "nuvex-video/media/member_name.hpp"

namespace nuvex::video::media {

std::optional<std::string> member_file_name(std::string_view enclosed) {
  const std::size_t slash = enclosed.find_last_of('/');
  std::string name(slash == std::string_view::npos ? enclosed : enclosed.substr(slash + 1));
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace nuvex::video::media
