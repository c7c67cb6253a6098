#include "nuvex-video/media/probe/ffprobe_values.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::media {

std::uint32_t sat_u32(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

std::uint64_t sat_u64(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  // 2^64 is the first double beyond the range.
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::int64_t rounded_i64(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::optional<double> parse_float_text(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double out = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  // A value beyond the range is infinite by the standard grammar; from_chars reports it instead.
  if (error == std::errc::result_out_of_range && end == text.data() + text.size()) {
    return text.starts_with('-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "nan(…)" is the C grammar, not the standard one.
  if (std::isnan(out) && text.find('(') != std::string_view::npos) return std::nullopt;
  return out;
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
