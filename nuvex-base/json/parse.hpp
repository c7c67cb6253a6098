#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "nuvex-base/json/error.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::json {

struct ParseOptions {
  // Refuse texts longer than this many bytes before reading them (for texts from outside:
  // imports, extension messages).
  std::optional<std::size_t> max_bytes;
};

// Parses one JSON text (strict RFC 8259: no byte-order mark, comments, trailing commas, NaN,
// leading zeros or lone surrogates) into a value tree. At most 127 arrays or objects may be open
// at once. A key repeated within one object keeps the value given last. Faults carry their
// position ("EOF while parsing a value at line 1 column 0").
Result<Value> parse(std::string_view text, ParseOptions options = {});

// The refusal for a text over the caller's byte limit.
Error text_too_long(std::size_t size, std::size_t limit);

}  // namespace nuvex::json
