#pragma once

#include <optional>
#include <string_view>

namespace nuvex::log {

// Severity of a log event, lowest first. `off` only appears in filters.
enum class Level { trace = 0, debug, info, warn, error, off };

std::string_view level_name(Level level);

// Accepts the names "trace", "debug", "info", "warn", "warning", "error" and "off", in any
// letter case.
std::optional<Level> parse_level(std::string_view text);

}  // namespace nuvex::log
