#include "app/shell/ui_text_fill.hpp"

namespace nuvex::app::shell {

std::string fill_ui_text(std::string_view text, std::span<const UiTextParam> params) {
  std::string out(text);
  for (const auto& [name, value] : params) {
    const std::string placeholder = "{" + std::string(name) + "}";
    for (std::size_t at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + value.size())) {
      out.replace(at, placeholder.size(), value);
    }
  }
  return out;
}

}  // namespace nuvex::app::shell
