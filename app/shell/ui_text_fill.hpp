#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/shell/ui_language.hpp"

namespace nuvex::app::shell {

// Gives the native text for an English source text in the pages' language, its placeholders
// filled after translation; an unknown text stays as it is.
using TranslateUiText = std::function<std::string(std::string_view english, std::span<const UiTextParam> params)>;

// The text with each "{name}" replaced by its value, in parameter order, untranslated.
inline std::string fill_ui_text(std::string_view text, std::span<const UiTextParam> params) {
  return translate_ui_text_in("", text, params);
}

}  // namespace nuvex::app::shell
