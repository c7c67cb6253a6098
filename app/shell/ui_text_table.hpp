#pragma once

#include <array>
#include <span>
#include <string_view>

namespace nuvex::app::shell {

// The languages the native texts are translated into, in the order of each row's translations.
inline constexpr std::array<std::string_view, 12> kUiTextLanguages{"cs", "de", "es", "fr", "it", "id",
                                                                   "ar", "tr", "zh", "ru", "vi", "pt"};

struct UiTextRow {
  std::string_view english;
  std::array<std::string_view, kUiTextLanguages.size()> translations;
};

// Every native text with its translations.
std::span<const UiTextRow> ui_text_rows();

}  // namespace nuvex::app::shell
