/*
 * Finds the last name in an archive path by narrowing a view, so the result points into the
 * caller's text and copies nothing.
 */
#include "nuvex-engine/records/archive_entry_name.hpp"

namespace nuvex::engine::records {

std::string_view archive_entry_name(std::string_view path) {
  const std::size_t last_kept = path.find_last_not_of('/');
  if (last_kept == std::string_view::npos) return {};
  path = path.substr(0, last_kept + 1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace nuvex::engine::records
