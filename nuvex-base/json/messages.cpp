#include "nuvex-base/json/messages.hpp"

#include <fmt/format.h>

#include "nuvex-base/json/float_text.hpp"
#include "nuvex-base/json/quote.hpp"

namespace nuvex::json {

std::string found_number(const Number& n) {
  if (const auto* u = std::get_if<std::uint64_t>(&n)) return fmt::format("integer `{}`", *u);
  if (const auto* i = std::get_if<std::int64_t>(&n)) return fmt::format("integer `{}`", *i);
  return fmt::format("floating point `{}`", float_text(std::get<double>(n), FloatWidth::f64));
}

Error invalid_type_found(Input& in, std::string_view found, std::string_view expected) {
  return in.error(fmt::format("invalid type: {}, expected {}", found, expected));
}

Error invalid_type(Input& in, std::string_view expected) {
  auto t = in.peek();
  if (!t) return t.error();
  std::string found;
  switch (*t) {
    case Token::null: {
      if (auto st = in.null(); !st) return st.error();
      found = "null";
      break;
    }
    case Token::boolean: {
      auto b = in.boolean();
      if (!b) return b.error();
      found = *b ? "boolean `true`" : "boolean `false`";
      break;
    }
    case Token::number: {
      auto n = in.number();
      if (!n) return n.error();
      found = found_number(*n);
      break;
    }
    case Token::string: {
      auto s = in.string();
      if (!s) return s.error();
      found = "string " + json::quoted(*s);
      break;
    }
    case Token::array: found = "sequence"; break;
    case Token::object: found = "map"; break;
  }
  return invalid_type_found(in, found, expected);
}

Error invalid_value(Input& in, std::string_view found, std::string_view expected) {
  return in.error(fmt::format("invalid value: {}, expected {}", found, expected));
}

Error invalid_length(Input& in, std::size_t count, std::string_view expected) {
  return in.error(fmt::format("invalid length {}, expected {}", count, expected));
}

Error missing_field(Input& in, std::string_view key) { return in.error(fmt::format("missing field `{}`", key)); }

Error duplicate_field(Input& in, std::string_view key) { return in.error(fmt::format("duplicate field `{}`", key)); }

std::string variant_list(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0: return "there are no variants";
    case 1: return fmt::format("`{}`", names[0]);
    case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: {
      std::string out = "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("`{}`", names[i]);
      }
      return out;
    }
  }
}

Error unknown_variant(Input& in, std::string_view name, std::span<const std::string_view> names) {
  return in.error(fmt::format("unknown variant `{}`, expected {}", name, variant_list(names)));
}

std::string struct_with_elements(std::string_view struct_text, std::size_t n) {
  return fmt::format("{} with {} element{}", struct_text, n, n == 1 ? "" : "s");
}

}  // namespace nuvex::json
