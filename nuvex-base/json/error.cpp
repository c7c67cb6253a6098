/*
 * Builds the printable message; an Error without a position, as fail() makes, gives its reason
 * alone.
 */
#include "nuvex-base/json/error.hpp"

#include <fmt/format.h>

namespace nuvex::json {

std::string Error::message() const {
  if (!position) return reason;
  return fmt::format("{} at line {} column {}", reason, position->line, position->column);
}

}  // namespace nuvex::json
