#pragma once

#include <cstdint>
#include <variant>

namespace nuvex::json {

// A JSON number as read: one of the three kinds of the value tree.
using Number = std::variant<std::uint64_t, std::int64_t, double>;

}  // namespace nuvex::json
