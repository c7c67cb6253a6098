#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/codec.hpp"

// Enumerations without data, written as their name and read from the name or from a one-key
// object holding null. Declared next to the enum, found by argument-dependent lookup:
//
//   enum class Theme { system, dark, light };
//   constexpr auto json_enum(std::type_identity<Theme>) {
//     return json::enumeration<Theme>("Theme", {{Theme::system, "system"}, {Theme::dark, "dark"}, {Theme::light, "light"}});
//   }
namespace nuvex::json {

template <typename E>
struct EnumName {
  E value;
  std::string_view name;
};

template <typename E, std::size_t N>
struct EnumSpec {
  std::string_view type_name;
  std::array<E, N> values;
  std::array<std::string_view, N> names;
};

template <typename E, std::size_t N>
constexpr EnumSpec<E, N> enumeration(std::string_view type_name, const EnumName<E> (&list)[N]) {
  EnumSpec<E, N> s{type_name, {}, {}};
  for (std::size_t i = 0; i < N; ++i) {
    s.values[i] = list[i].value;
    s.names[i] = list[i].name;
  }
  return s;
}

template <typename E>
concept HasEnum = requires { json_enum(std::type_identity<E>{}); };

// Reads a variant name by the road's rule and gives its index in `names`. Value road: a string,
// or an object with exactly one entry ("invalid value: map, expected map with a single key")
// whose value is null ("expected unit"); anything else "expected string or map". Text road: a
// string, or an object whose first key is the name, holding null, closing right after; anything
// else "expected value". An undeclared name: "unknown variant `x`, expected ...".
Result<std::size_t> read_variant_name(Input& in, std::span<const std::string_view> names);

template <HasEnum E>
struct Codec<E> {
  static constexpr auto descriptor = json_enum(std::type_identity<E>{});

  static Status read(Input& in, E& out) {
    auto i = read_variant_name(in, descriptor.names);
    if (!i) return std::unexpected(i.error());
    out = descriptor.values[*i];
    return {};
  }
  static Status write(Output& out, E v) {
    out.string(name_of(v));
    return {};
  }
  static std::string_view name_of(E v) {
    for (std::size_t i = 0; i < descriptor.names.size(); ++i) {
      if (descriptor.values[i] == v) return descriptor.names[i];
    }
    return {};
  }
};

// The JSON name of an enumerator ("dark"); empty for a value outside the declaration.
template <HasEnum E>
std::string_view enum_name(E v) {
  return Codec<E>::name_of(v);
}

// The enumerator whose JSON name is exactly `name` (case-sensitive), or nothing.
template <HasEnum E>
std::optional<E> enum_from_name(std::string_view name) {
  const auto& descriptor = Codec<E>::descriptor;
  for (std::size_t i = 0; i < descriptor.names.size(); ++i) {
    if (descriptor.names[i] == name) return descriptor.values[i];
  }
  return std::nullopt;
}

}  // namespace nuvex::json
