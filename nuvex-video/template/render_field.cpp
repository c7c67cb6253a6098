#include "nuvex-video/template/render_field.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/float_number.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/template/field_value.hpp"

namespace nuvex::video::templating {
namespace {

// The date format filled from a YYYYMMDD value, or none when the value is not 8 digits.
std::optional<std::string> format_date(std::string_view value, std::string_view format) {
  value = text::trim(value);
  if (value.size() != 8 || !std::all_of(value.begin(), value.end(), text::is_ascii_digit)) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[++i];
    switch (c) {
      case 'Y': out += value.substr(0, 4); break;
      case 'y': out += value.substr(2, 2); break;
      case 'm': out += value.substr(4, 2); break;
      case 'd': out += value.substr(6, 2); break;
      case '%': out += '%'; break;
      default:
        out += '%';
        out += c;
    }
  }
  return out;
}

// The value of the first alternative that gives one.
std::optional<std::string> first_value(const FieldExpression& expression, const records::VideoInfo& video,
                                       std::string_view ext) {
  for (const TemplateAlternative& alternative : expression.alternatives) {
    std::optional<std::string> value = template_field_value(video, alternative.name, ext);
    if (!value) continue;
    if (!alternative.date_format) return value;
    if (auto date = format_date(*value, *alternative.date_format)) return date;
  }
  return std::nullopt;
}

std::string fill_replacement(std::string_view replacement, std::string_view value) {
  std::string out;
  std::size_t pos = 0;
  while (pos < replacement.size()) {
    const std::size_t open = replacement.find('{', pos);
    const std::size_t close = open == std::string_view::npos ? open : replacement.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out += replacement.substr(pos, open - pos);
    out += value;
    pos = close + 1;
  }
  out += replacement.substr(std::min(pos, replacement.size()));
  return out;
}

std::int64_t clamp_to_i64(double value) {
  const double truncated = std::trunc(value);
  if (truncated >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (truncated <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(truncated);
}

std::string fixed_text(double value, std::uint64_t precision) {
  const int digits = static_cast<int>(std::min(precision, max_field_width));
  std::string out(static_cast<std::size_t>(digits) + 330, '\0');
  const auto result = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, digits);
  out.resize(static_cast<std::size_t>(result.ptr - out.data()));
  return out;
}

bool is_numeric(char conversion) {
  return conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'f' || conversion == 'F';
}

void pad(std::string& out, const FieldPiece& field) {
  const std::uint64_t width = std::min(field.width, max_field_width);
  const std::size_t length = text::scalar_count(out);
  if (width <= length) return;
  const std::size_t fill = static_cast<std::size_t>(width) - length;
  if (field.left) {
    out.append(fill, ' ');
  } else if (field.zero && is_numeric(field.conversion)) {
    out.insert(!out.empty() && out.front() == '-' ? 1 : 0, fill, '0');
  } else {
    out.insert(0, fill, ' ');
  }
}

}  // namespace

std::optional<std::string> render_output_template(const FieldExpression& expression, const FieldPiece& field,
                                                  const records::VideoInfo& video, std::string_view ext) {
  const auto fallback = [&]() -> std::optional<std::string> {
    if (expression.fallback) return std::string(*expression.fallback);
    return std::nullopt;
  };
  const std::optional<std::string> value = first_value(expression, video, ext);
  if (!value) return fallback();
  if (expression.replacement) return fill_replacement(*expression.replacement, *value);
  std::string out;
  if (is_numeric(field.conversion)) {
    const std::optional<double> number = text::parse_float(text::trim(*value));
    if (!number || !std::isfinite(*number)) return fallback();
    if (field.conversion == 'f' || field.conversion == 'F') {
      out = fixed_text(*number, field.precision.value_or(6));
    } else {
      out = std::to_string(clamp_to_i64(*number));
    }
  } else {
    out = field.precision ? std::string(text::first_scalars(*value, static_cast<std::size_t>(*field.precision))) : *value;
  }
  pad(out, field);
  return out;
}

std::vector<RenderedPiece> render_template_pieces(std::string_view text, const records::VideoInfo& video,
                                                  std::string_view ext) {
  std::vector<RenderedPiece> rendered;
  for (const TemplatePiece& piece : parse_output_template(text)) {
    if (const auto* literal = std::get_if<LiteralPiece>(&piece)) {
      rendered.emplace_back(*literal);
    } else {
      const auto& field = std::get<FieldPiece>(piece);
      rendered.emplace_back(RenderedField{render_output_template(parse_field_expression(field.name), field, video, ext)});
    }
  }
  return rendered;
}

}  // namespace nuvex::video::templating
