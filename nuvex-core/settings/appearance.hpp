/*
 * Defines the look section of the settings and its JSON form. The enumerations are stored as
 * words, and the record ties each field to its key. The member initialisers are the section's
 * default values, so a default is changed there and not in the field list.
 */
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

// A value-initialised Theme is system, the first entry, while the section's default is dark.
enum class Theme { system, dark, light };
constexpr auto json_enum(std::type_identity<Theme>) {
  return json::enumeration<Theme>("Theme", {{Theme::system, "system"}, {Theme::dark, "dark"}, {Theme::light, "light"}});
}

enum class Density { comfortable, compact };
constexpr auto json_enum(std::type_identity<Density>) {
  return json::enumeration<Density>("Density", {{Density::comfortable, "comfortable"}, {Density::compact, "compact"}});
}

enum class MotionPref { system, full, reduced };
constexpr auto json_enum(std::type_identity<MotionPref>) {
  return json::enumeration<MotionPref>(
      "MotionPref", {{MotionPref::system, "system"}, {MotionPref::full, "full"}, {MotionPref::reduced, "reduced"}});
}

// The look of the pages and the main window. Column identifiers are kept as given, unchecked.
struct Appearance {
  Theme theme = Theme::dark;
  // Free text, unlike the theme: no enumeration limits what is held here.
  std::string accent = "nuvex";
  Density density = Density::comfortable;
  MotionPref motion = MotionPref::system;
  bool reduce_transparency = false;
  bool window_material = true;
  std::vector<std::string> visible_columns{"name", "size", "status", "progress", "speed", "eta", "added"};
  bool compact_view = false;
  bool show_categories = true;
  // Compares the columns in order too: the same columns rearranged make two records unequal.
  friend bool operator==(const Appearance&, const Appearance&) = default;
};

constexpr auto json_record(std::type_identity<Appearance>) {
  using json::field;
  using A = Appearance;
  // A new member must be listed here as well, or operator== compares it while the JSON form leaves
  // it out.
  return json::record<A>("Appearance", field("theme", &A::theme), field("accent", &A::accent),
                         field("density", &A::density), field("motion", &A::motion),
                         field("reduceTransparency", &A::reduce_transparency),
                         field("windowMaterial", &A::window_material), field("visibleColumns", &A::visible_columns),
                         field("compactView", &A::compact_view), field("showCategories", &A::show_categories))
      .defaulted();
}

}  // namespace nuvex::core::settings
