#pragma once

#include <string_view>

namespace nuvex::core::capture {

// Whether version a is older than b. Each text is trimmed, loses its leading lower-case "v"s, is
// split at ".", "-" and "+" into its first three pieces (each an unsigned decimal; anything else,
// empty or too large counts as 0; missing pieces are 0), and the triples compare in order. So
// 1.0.10 is newer than 1.0.9, "" is older than 1.0.9, and v1.0.9, 1.0.9-beta and 1.0.9.1 equal 1.0.9.
bool is_older_version(std::string_view a, std::string_view b);

}  // namespace nuvex::core::capture
