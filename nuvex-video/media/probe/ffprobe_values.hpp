#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-base/text/float_number.hpp"

// How the values of ffprobe's report are read: a key of the wrong JSON type counts as absent.
namespace nuvex::video::media {

// Whole-number conversions that never overflow: below 0 gives 0, above the top gives the top,
// fractions are cut toward zero, NaN gives 0.
std::uint32_t sat_u32(double value);
inline std::uint64_t sat_u64(double value) { return text::saturating_u64(value); }
// Rounded half away from zero, then held to the signed 64-bit range (NaN gives 0).
std::int64_t rounded_i64(double value);

// A decimal floating-point number filling the whole text (text::parse_float).
inline std::optional<double> parse_float_text(std::string_view text) { return text::parse_float(text); }

// The string held, or none.
const std::string* text_value(const json::Value* value);
// A JSON number as a 64-bit float, or a string that parses once trimmed of Unicode white space;
// may be infinite or NaN. None for anything else.
std::optional<double> numeric_value(const json::Value* value);
// The same, only when finite.
std::optional<double> finite_value(const json::Value* value);
// The JSON number 1 written as a whole number (not 1.0, not "1").
bool is_integer_one(const json::Value* value);
// `object[key]` of an object, else null.
const json::Value* member(const json::Value* object, std::string_view key);

}  // namespace nuvex::video::media
