/*
 * Puts a number before a file name's last extension to form another name.
 */
#include "nuvex-engine/storage/detail/numbered_name.hpp"

#include <fmt/format.h>

namespace nuvex::engine::storage::detail {

std::string numbered_name(std::string_view name, unsigned n) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return fmt::format("{} ({})", name, n);
  }
  // With n = 2, a.tar.gz becomes "a.tar (2).gz".
  return fmt::format("{} ({}){}", name.substr(0, dot), n, name.substr(dot));
}

}  // namespace nuvex::engine::storage::detail
