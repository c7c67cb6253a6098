#pragma once

#include <string>

namespace nuvex::json {

// The width a float is held at; a 32-bit value is shortened as a 32-bit value (0.6f is "0.6").
enum class FloatWidth { f32, f64 };

// The shortest decimal text that reads back as exactly `value` at `width`: whole numbers keep
// ".0" ("1.0", "0.0"); a decimal exponent above 15 or below -5 (f32: above 12 or below -6) is
// written in exponent form ("1e16", "1.5e-7", "-2e20"). NaN and the infinities give "null".
std::string float_text(double value, FloatWidth width);

}  // namespace nuvex::json
