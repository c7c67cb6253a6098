#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

#include "nuvex-base/json/tagged_union.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::engine::records {

// The key of a stored request object that holds a stream item's variant choice.
inline constexpr std::string_view variant_selection_key = "variant";

namespace variant_selection {
struct Best {
  bool operator==(const Best&) const = default;
};
// The highest picture height to accept, in pixels.
struct MaxHeight {
  std::uint32_t height = 0;
  bool operator==(const MaxHeight&) const = default;
};
// A position in the master playlist's list of variants, counted from 0.
struct Index {
  std::uint64_t index = 0;
  bool operator==(const Index&) const = default;
};
}  // namespace variant_selection

// Which variant of an HLS master playlist a stream job takes. In JSON: {"type": "best"},
// {"type": "max_height", "value": 720}, {"type": "index", "value": 0} (keys in either order; best
// takes a null "value" or none), or the array [tag, value] (always two elements).
struct VariantSelection : std::variant<variant_selection::Best, variant_selection::MaxHeight, variant_selection::Index> {
  using variant::variant;

  // The value stored under "variant"; writing cannot fail.
  json::Value to_value() const;
  static json::Result<VariantSelection> from_value(const json::Value& v);
};

constexpr auto json_union(std::type_identity<VariantSelection>) {
  using namespace variant_selection;
  return json::adjacent_union<VariantSelection>("VariantSelection", "type", "value", json::unit_variant<Best>("best", "Best"),
                                                json::content_variant("max_height", "MaxHeight", &MaxHeight::height),
                                                json::content_variant("index", "Index", &Index::index));
}

}  // namespace nuvex::engine::records
