#include "nuvex-video/tool_json/lenient_float_text.hpp"

#include "nuvex-base/json/float_text.hpp"

namespace nuvex::video::tool_json {

std::string lenient_float_text(double value) {
  // The JSON writer's digits and thresholds; only its exponent goes unsigned when positive.
  std::string text = json::float_text(value, json::FloatWidth::f64);
  const auto e = text.find('e');
  if (e != std::string::npos && text[e + 1] != '-') text.insert(e + 1, 1, '+');
  return text;
}

}  // namespace nuvex::video::tool_json
