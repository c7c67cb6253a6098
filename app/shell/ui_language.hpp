#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace nuvex::app::shell {

// The few texts the program shows natively (tray menu, tray tooltip, desktop notifications) follow
// the language the pages report. English texts are the keys; a text not in the table is shown as
// it is.

// One placeholder of a native text: "{name}" and its value.
using UiTextParam = std::pair<std::string_view, std::string_view>;

// Keeps the pages' language code as given; true when it differs from the one kept before.
bool store_ui_language(std::string_view language);

// The language code last stored ("" before the pages reported one).
std::string ui_language();

// The English text in the stored language (exact two-letter codes only; anything else stays
// English), then each "{name}" replaced by its value, in parameter order; a name, host, path or
// message is isolated (`inline_ui_value`). Never fails.
std::string translate_ui_text(std::string_view english, std::span<const UiTextParam> params = {});

// The same for a given language code, without reading the stored one.
std::string translate_ui_text_in(std::string_view language, std::string_view english,
                                 std::span<const UiTextParam> params = {});

}  // namespace nuvex::app::shell
