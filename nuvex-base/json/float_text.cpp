#include "nuvex-base/json/float_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace nuvex::json {
namespace {

// Shortest round-trip digits (no leading or trailing zeros) and the decimal exponent of the
// first digit, read off std::to_chars' scientific form "d.ddde±x".
struct Digits {
  std::string digits;
  int exponent = 0;
};

template <typename F>
Digits shortest(F v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  Digits d;
  std::size_t e = s.find('e');
  for (char c : s.substr(0, e)) {
    if (c >= '0' && c <= '9') d.digits.push_back(c);
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  std::string_view exp = s.substr(e + 1);
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), d.exponent);
  return d;
}

}  // namespace

std::string float_text(double value, FloatWidth width) {
  if (!std::isfinite(value)) return "null";
  bool negative = std::signbit(value);
  Digits d = width == FloatWidth::f32 ? shortest(static_cast<float>(std::fabs(value))) : shortest(std::fabs(value));
  const int max_fixed = width == FloatWidth::f32 ? 12 : 15;
  const int min_fixed = width == FloatWidth::f32 ? -6 : -5;
  std::string out;
  if (negative) out.push_back('-');
  if (value == 0) {
    out += "0.0";
    return out;
  }
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e > max_fixed || e < min_fixed) {
    out.push_back(d.digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(d.digits, 1);
    }
    out.push_back('e');
    out += std::to_string(e);
  } else if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += d.digits;
  } else if (n <= e + 1) {
    out += d.digits;
    out.append(static_cast<std::size_t>(e + 1 - n), '0');
    out += ".0";
  } else {
    out.append(d.digits, 0, static_cast<std::size_t>(e + 1));
    out.push_back('.');
    out.append(d.digits, static_cast<std::size_t>(e + 1));
  }
  return out;
}

}  // namespace nuvex::json
