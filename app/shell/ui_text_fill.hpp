#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace nuvex::app::shell {

// One placeholder of a native text: "{name}" and its value.
using UiTextParam = std::pair<std::string_view, std::string_view>;

// Gives the native text for an English source text in the pages' language, its placeholders
// filled after translation; an unknown text stays as it is.
using TranslateUiText = std::function<std::string(std::string_view english, std::span<const UiTextParam> params)>;

// The English text with each "{name}" replaced by its value, in parameter order: the form used
// while no translation is wired in.
std::string fill_ui_text(std::string_view text, std::span<const UiTextParam> params);

}  // namespace nuvex::app::shell
