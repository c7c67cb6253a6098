#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/capture/captured_headers.hpp"

// How the browser extension's requests are read. A request is one JSON value, normally an object;
// no rule fails: a key that is missing or of another JSON kind is absent.
namespace nuvex::core::manager::capture {

// A text field: a non-empty JSON string under the key.
std::optional<std::string> text_field(const json::Value& request, std::string_view key);
// A count field: a non-negative JSON integer under the key (a float counts as absent).
std::optional<std::uint64_t> count_field(const json::Value& request, std::string_view key);
// A count field where 0 is absent too.
std::optional<std::uint64_t> nonzero_count_field(const json::Value& request, std::string_view key);
// The request's "type": empty when the request is not an object or the key holds no string.
std::string request_type(const json::Value& request);
// A header list: an array of {"name","value"} objects or an object of names to values (pairs that
// could not stand as a header line are left out); anything else is empty.
nuvex::core::capture::HeaderPairs header_list(const json::Value& request, std::string_view key);
// A JSON integer in the signed 64-bit range (a float, or an integer beyond it, counts as absent).
std::optional<std::int64_t> signed_integer_field(const json::Value& request, std::string_view key);

}  // namespace nuvex::core::manager::capture
