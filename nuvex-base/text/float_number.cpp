#include "nuvex-base/text/float_number.hpp"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace nuvex::text {

std::optional<double> parse_float(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double out = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  // from_chars reports a value beyond the range (too large, or too small) without giving one:
  // the C reader, in the C locale, rounds it to the infinity or the zero the grammar asks for.
  if (error == std::errc::result_out_of_range && end == text.data() + text.size()) {
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string copy(text);
    return ::strtod_l(copy.c_str(), nullptr, c_locale);
  }
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "nan(…)" is the C grammar, not the standard one.
  if (std::isnan(out) && text.find('(') != std::string_view::npos) return std::nullopt;
  return out;
}

std::uint64_t saturating_u64(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  // 2^64 is the first double beyond the range.
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

}  // namespace nuvex::text
