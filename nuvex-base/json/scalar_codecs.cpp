#include <cmath>
#include <fmt/format.h>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/float_text.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::json {
namespace detail {

namespace {
// The number due, or the invalid-type refusal naming `word`.
Result<Number> number_for(Input& in, std::string_view word) {
  auto t = in.peek();
  if (!t) return std::unexpected(t.error());
  if (*t != Token::number) return std::unexpected(invalid_type(in, word));
  return in.number();
}
}  // namespace

Status read_unsigned(Input& in, std::uint64_t max, std::string_view word, std::uint64_t& out) {
  auto n = number_for(in, word);
  if (!n) return std::unexpected(n.error());
  if (const auto* u = std::get_if<std::uint64_t>(&*n)) {
    if (*u > max) return std::unexpected(invalid_value(in, found_number(*n), word));
    out = *u;
    return {};
  }
  if (std::holds_alternative<std::int64_t>(*n)) return std::unexpected(invalid_value(in, found_number(*n), word));
  return std::unexpected(invalid_type_found(in, found_number(*n), word));
}

Status read_signed(Input& in, std::int64_t min, std::int64_t max, std::string_view word, std::int64_t& out) {
  auto n = number_for(in, word);
  if (!n) return std::unexpected(n.error());
  if (const auto* u = std::get_if<std::uint64_t>(&*n)) {
    if (*u > static_cast<std::uint64_t>(max)) return std::unexpected(invalid_value(in, found_number(*n), word));
    out = static_cast<std::int64_t>(*u);
    return {};
  }
  if (const auto* i = std::get_if<std::int64_t>(&*n)) {
    if (*i < min) return std::unexpected(invalid_value(in, found_number(*n), word));
    out = *i;
    return {};
  }
  return std::unexpected(invalid_type_found(in, found_number(*n), word));
}

Status read_float(Input& in, bool f32, double& out) {
  std::string_view word = f32 ? "f32" : "f64";
  auto n = number_for(in, word);
  if (!n) return std::unexpected(n.error());
  double d = std::visit([](auto v) { return static_cast<double>(v); }, *n);
  // Values at or beyond the point where rounding to f32 gives an infinity.
  if (f32 && std::fabs(d) >= 0x1.ffffffp+127) return std::unexpected(invalid_value(in, found_number(*n), word));
  out = d;
  return {};
}

}  // namespace detail

Status Codec<bool>::read(Input& in, bool& out) {
  auto t = in.peek();
  if (!t) return std::unexpected(t.error());
  if (*t != Token::boolean) return std::unexpected(invalid_type(in, "a boolean"));
  auto b = in.boolean();
  if (!b) return std::unexpected(b.error());
  out = *b;
  return {};
}

Status Codec<float>::read(Input& in, float& out) {
  double d = 0;
  NUVEX_JSON_TRY(detail::read_float(in, true, d));
  out = static_cast<float>(d);
  return {};
}

Status Codec<double>::read(Input& in, double& out) { return detail::read_float(in, false, out); }

namespace {
Status read_string_as(Input& in, std::string_view expected, std::string& out) {
  auto t = in.peek();
  if (!t) return std::unexpected(t.error());
  if (*t != Token::string) return std::unexpected(invalid_type(in, expected));
  auto s = in.string();
  if (!s) return std::unexpected(s.error());
  out = std::move(*s);
  return {};
}
}  // namespace

Status Codec<std::string>::read(Input& in, std::string& out) { return read_string_as(in, "a string", out); }

Status Codec<std::filesystem::path>::read(Input& in, std::filesystem::path& out) {
  std::string s;
  NUVEX_JSON_TRY(read_string_as(in, "path string", s));
  out = std::filesystem::path(std::move(s));
  return {};
}

Status Codec<std::filesystem::path>::write(Output& out, const std::filesystem::path& v) {
  const std::string& text = v.native();
  if (!text::is_valid_utf8(text)) return fail(std::string(invalid_path_text));
  out.string(text);
  return {};
}

Status Codec<UrlText>::read(Input& in, UrlText& out) {
  std::string s;
  NUVEX_JSON_TRY(read_string_as(in, "a string representing an URL", s));
  auto href = parse_url_field(s);
  if (!href) return std::unexpected(in.error(fmt::format("{}: {}", href.error(), json::quoted(s))));
  out.href = std::move(*href);
  return {};
}

Status Codec<Value>::read(Input& in, Value& out) {
  auto v = in.tree();
  if (!v) return std::unexpected(v.error());
  out = std::move(*v);
  return {};
}

}  // namespace nuvex::json
