#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvex::engine::http {

// A Content-Range "bytes first-last/total"; `last` is inclusive, `total` absent for "*".
struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> total;
  bool operator==(const ContentRange&) const = default;
};

// "bytes 0-99/100" -> {0, 99, 100}; "bytes 5-9/*" -> {5, 9, none}; white space around every
// number is allowed; anything malformed, or last below first, gives none.
std::optional<ContentRange> parse_content_range(std::string_view value);

// The total of a "bytes */N" value (the answer to an unsatisfiable range); else none.
std::optional<std::uint64_t> parse_unsatisfied_range(std::string_view value);

}  // namespace nuvex::engine::http
