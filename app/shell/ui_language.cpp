#include "app/shell/ui_language.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "app/shell/ui_isolation.hpp"
#include "app/shell/ui_text_table.hpp"

namespace nuvex::app::shell {
namespace {

struct StoredLanguage {
  std::shared_mutex lock;
  std::string code;
};

StoredLanguage& stored() {
  static StoredLanguage language;
  return language;
}

std::string_view translated(std::string_view language, std::string_view english) {
  const auto& codes = kUiTextLanguages;
  const auto code = std::find(codes.begin(), codes.end(), language);
  if (language.size() != 2 || code == codes.end()) return english;
  const auto rows = ui_text_rows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const UiTextRow& r) { return r.english == english; });
  if (row == rows.end()) return english;
  return row->translations[static_cast<std::size_t>(code - codes.begin())];
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

bool store_ui_language(std::string_view language) {
  auto& language_state = stored();
  const std::unique_lock guard(language_state.lock);
  if (language_state.code == language) return false;
  language_state.code.assign(language);
  return true;
}

std::string ui_language() {
  auto& language_state = stored();
  const std::shared_lock guard(language_state.lock);
  return language_state.code;
}

std::string translate_ui_text_in(std::string_view language, std::string_view english,
                                 std::span<const UiTextParam> params) {
  std::string text(translated(language, english));
  for (const auto& [name, value] : params) {
    const std::string placeholder = "{" + std::string(name) + "}";
    replace_all(text, placeholder, is_isolated_placeholder(name) ? inline_ui_value(value, language) : std::string(value));
  }
  return text;
}

std::string translate_ui_text(std::string_view english, std::span<const UiTextParam> params) {
  return translate_ui_text_in(ui_language(), english, params);
}

}  // namespace nuvex::app::shell
