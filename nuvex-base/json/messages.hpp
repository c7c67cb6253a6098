#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "nuvex-base/json/input.hpp"

// The record rules' refusals, worded once. {found} texts: "null", "boolean `true`", "integer
// `-1`", "floating point `5.0`", "string \"x\"", "sequence", "map".
namespace nuvex::json {

std::string found_number(const Number& n);

// "invalid type: {found}, expected {expected}" for the value due; a scalar is read to describe
// it, an array or object is not entered.
Error invalid_type(Input& in, std::string_view expected);
Error invalid_type_found(Input& in, std::string_view found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
Error invalid_value(Input& in, std::string_view found, std::string_view expected);
// "invalid length {count}, expected {expected}"
Error invalid_length(Input& in, std::size_t count, std::string_view expected);
Error missing_field(Input& in, std::string_view key);
Error duplicate_field(Input& in, std::string_view key);
// "unknown variant `{name}`, expected {names}"
Error unknown_variant(Input& in, std::string_view name, std::span<const std::string_view> names);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`" ("there are no variants" for none).
std::string variant_list(std::span<const std::string_view> names);

// "struct R with n elements" ("with 1 element").
std::string struct_with_elements(std::string_view struct_text, std::size_t n);

// The message of a write that meets a path whose text is not UTF-8.
inline constexpr std::string_view invalid_path_text = "path contains invalid UTF-8 characters";

}  // namespace nuvex::json
