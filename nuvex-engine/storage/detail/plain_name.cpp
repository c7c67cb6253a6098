/*
 * Passes a single path component through unchanged and sanitizes anything else.
 */
#include "nuvex-engine/storage/detail/plain_name.hpp"

#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::engine::storage::detail {

std::string plain_component(std::string_view name) {
  // The explicit length 2 keeps the NUL in the search set.
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
  return plain ? std::string(name) : naming::sanitize_file_name(name);
}

}  // namespace nuvex::engine::storage::detail
