/*
 * Turns parsed JSON values into text, numbers, flags, lists and header maps, with an empty result
 * for kinds a rule does not take. The scalar rules ask the value for one kind after another and
 * use the first that fits; strings are moved out, so the value is spent afterwards. Text becomes a
 * number in fixed steps: trim, sign, special words, grammar check, then strtod in the C locale.
 * The way back, number_text, is shared by lenient_text and header_map, so both write a number
 * alike.
 */
#include "nuvex-video/tool_json/lenient_rules.hpp"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/tool_json/lenient_float_text.hpp"

namespace nuvex::video::tool_json {
namespace {

// A plain range test gives the same answer in every locale and takes negative char values, which
// std::isdigit must not be given.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded, so `lower_word` must already be in lower case.
bool equals_folded(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

// Whether `s` (no sign) is digits with an optional point and fraction, digits on one side at
// least, then an optional exponent.
bool is_decimal(std::string_view s) {
  std::size_t i = 0;
  std::size_t whole = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++whole;
  std::size_t fraction = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++fraction;
  }
  // Refuses the empty text and a lone point; `5.` and `.5` go on.
  if (whole == 0 && fraction == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exponent;
    // `1e` and `1e+` are refused here; strtod would quietly read them as 1.
    if (exponent == 0) return false;
  }
  // Anything left over refuses the text: `0x10` stops at the `x`, where strtod would read 16.
  return i == s.size();
}

// strtod in the C locale, whatever locale the program runs in (a decimal comma never counts).
double c_strtod(const std::string& s) {
  // Made once, on the first call, and kept until the program ends.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(s.c_str(), nullptr, c_locale);
}

std::optional<std::string> number_text(const json::Value& v) {
  // Whole numbers do not pass through a double, which would turn 9007199254740993 into
  // 9007199254740992.
  if (const auto* u = v.as_u64()) return std::to_string(*u);
  if (const auto* i = v.as_i64()) return std::to_string(*i);
  if (const auto* f = v.as_f64()) return lenient_float_text(*f);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> lenient_text(json::Value&& v) {
  if (auto* s = v.as_string()) return std::move(*s);
  if (const auto* b = v.as_bool()) return std::string(*b ? "true" : "false");
  return number_text(v);
}

std::optional<double> lenient_number_text(std::string_view text) {
  std::string_view s = text;
  bool negative = false;
  // Takes one sign at most: `+-5` leaves `-5`, which is_decimal refuses.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (equals_folded(s, "inf") || equals_folded(s, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (equals_folded(s, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (!is_decimal(s)) return std::nullopt;
  // The grammar is checked: strtod rounds correctly and gives an infinity or zero beyond range.
  const double magnitude = c_strtod(std::string(s));
  // The sign goes on last, so `-0` gives -0.0, and `-1.5e3` is read as 1500 and then negated.
  return negative ? -magnitude : magnitude;
}

std::optional<double> lenient_number(json::Value&& v) {
  if (const auto* u = v.as_u64()) return static_cast<double>(*u);
  if (const auto* i = v.as_i64()) return static_cast<double>(*i);
  if (const auto* f = v.as_f64()) return *f;
  // Trimming happens only here: lenient_number_text itself refuses ` 5`.
  if (const auto* s = v.as_string()) return lenient_number_text(text::trim(*s));
  return std::nullopt;
}

std::optional<bool> lenient_flag(json::Value&& v) {
  if (const auto* b = v.as_bool()) return *b;
  if (const auto* u = v.as_u64()) return *u != 0;
  if (const auto* i = v.as_i64()) return *i != 0;
  if (const auto* f = v.as_f64()) return *f != 0;
  if (const auto* s = v.as_string()) {
    // The match is exact, without trimming or folding: `TRUE` and the text `1` are absent,
    // although the number 1 is true.
    if (*s == "true" || *s == "True" || *s == "yes") return true;
    if (*s == "false" || *s == "False" || *s == "no") return false;
  }
  return std::nullopt;
}

std::vector<std::string> text_list(json::Value&& v) {
  std::vector<std::string> out;
  if (auto* list = v.as_array()) {
    for (auto& element : *list) {
      if (auto* s = element.as_string()) out.push_back(std::move(*s));
    }
  }
  return out;
}

HeaderMap header_map(json::Value&& v) {
  HeaderMap out;
  if (auto* members = v.as_object()) {
    for (auto& [name, value] : *members) {
      if (auto* s = value.as_string()) {
        out.emplace(name, std::move(*s));
      } else if (auto n = number_text(value)) {
        // Flags are dropped here, unlike in lenient_text, because number_text takes numbers only:
        // {"A":"x","B":5,"C":true} gives A as `x` and B as `5`.
        out.emplace(name, std::move(*n));
      }
    }
  }
  return out;
}

}  // namespace nuvex::video::tool_json
