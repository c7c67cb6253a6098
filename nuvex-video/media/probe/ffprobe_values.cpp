/*
 * Reads loosely typed JSON values and narrows floating-point numbers to integers. Each reader
 * takes a pointer that may be null, so a lookup through `member` can be passed straight on without
 * a check between.
 */
#include "nuvex-video/media/probe/ffprobe_values.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::media {

std::uint32_t sat_u32(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  // Casting a double outside the target's range is undefined, so both ends are settled before the
  // cast.
  if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

std::int64_t rounded_i64(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  // This bound is 2^63, one above the largest int64, which a double cannot hold exactly. The lower
  // bound -2^63 is exact and fits, hence `<` there.
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

const std::string* text_value(const json::Value* value) { return value ? value->as_string() : nullptr; }

std::optional<double> numeric_value(const json::Value* value) {
  if (!value) return std::nullopt;
  if (const auto* u = value->as_u64()) return static_cast<double>(*u);
  if (const auto* i = value->as_i64()) return static_cast<double>(*i);
  if (const auto* f = value->as_f64()) return *f;
  if (const auto* s = value->as_string()) return parse_float_text(text::trim(*s));
  return std::nullopt;
}

std::optional<double> finite_value(const json::Value* value) {
  auto v = numeric_value(value);
  // Text can parse to infinity or NaN as well, so the check follows the parse.
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

bool is_integer_one(const json::Value* value) {
  if (!value) return false;
  const auto* u = value->as_u64();
  return u && *u == 1;
}

const json::Value* member(const json::Value* object, std::string_view key) { return object ? object->find(key) : nullptr; }

}  // namespace nuvex::video::media
