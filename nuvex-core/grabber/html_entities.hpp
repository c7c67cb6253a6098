#pragma once

#include <string_view>

namespace nuvex::core::grabber {

// One named character reference: its name as written after "&" (with its ";" where it has one)
// and the UTF-8 text it stands for.
struct HtmlEntity {
  std::string_view name;
  std::string_view text;
};

// The reference of exactly this name, or null.
const HtmlEntity* find_html_entity(std::string_view name);

}  // namespace nuvex::core::grabber
