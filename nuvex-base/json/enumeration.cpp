/*
 * Reads a variant name as an index into the declared names, from a string or a one-key object
 * holding null. The text and value roads share the steps but differ in their refusals and in when
 * extra keys are noticed.
 */
#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::json {
namespace {

Result<std::size_t> lookup(Input& in, const std::string& name, std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::unexpected(unknown_variant(in, name, names));
}

Status read_unit(Input& in, std::string_view expected) {
  auto t = in.peek();
  if (!t) return std::unexpected(t.error());
  if (*t != Token::null) return std::unexpected(invalid_type(in, expected));
  return in.null();
}

}  // namespace

Result<std::size_t> read_variant_name(Input& in, std::span<const std::string_view> names) {
  auto t = in.peek();
  if (!t) return std::unexpected(t.error());
  if (*t == Token::string) {
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    return lookup(in, *s, names);
  }
  const bool text = in.road() == Road::text;
  if (*t != Token::object) {
    if (text) return std::unexpected(in.error_at_value("expected value"));
    return std::unexpected(invalid_type(in, "string or map"));
  }
  // A tree knows its entry count, so {} and two-key objects are refused before being entered. An
  // absent hint also differs from 1 and is refused.
  if (!text && in.size_hint() != std::optional<std::size_t>(1)) {
    return std::unexpected(invalid_value(in, "map", "map with a single key"));
  }
  NUVEX_JSON_TRY(in.begin_object());
  auto k = in.next_key();
  if (!k) return std::unexpected(k.error());
  if (!*k) return std::unexpected(in.error("expected value"));
  auto i = lookup(in, **k, names);
  if (!i) return i;
  NUVEX_JSON_TRY(read_unit(in, "unit"));
  // Text shows a second key only after the first entry is read: {"dark":null,"x":1} fails here.
  auto rest = in.next_key();
  if (!rest) return std::unexpected(rest.error());
  if (*rest) return std::unexpected(in.error("expected value"));
  return i;
}

}  // namespace nuvex::json
