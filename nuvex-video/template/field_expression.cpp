#include "nuvex-video/template/field_expression.hpp"

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::templating {

void TemplateAlternatives::iterator::advance() {
  while (more_) {
    const std::size_t comma = rest_.find(',');
    std::string_view piece = rest_.substr(0, comma);
    if (comma == std::string_view::npos) {
      more_ = false;
      rest_ = {};
    } else {
      rest_.remove_prefix(comma + 1);
    }
    std::optional<std::string_view> format;
    if (const std::size_t gt = piece.find('>'); gt != std::string_view::npos) {
      format = piece.substr(gt + 1);
      piece = piece.substr(0, gt);
    }
    const std::string_view name = text::trim(piece);
    if (name.empty()) continue;
    current_ = {name, format};
    done_ = false;
    return;
  }
  done_ = true;
}

FieldExpression parse_field_expression(std::string_view name) {
  FieldExpression expression;
  std::string_view key = name;
  if (const std::size_t bar = key.find('|'); bar != std::string_view::npos) {
    expression.fallback = key.substr(bar + 1);
    key = key.substr(0, bar);
  }
  if (const std::size_t amp = key.find('&'); amp != std::string_view::npos) {
    expression.replacement = key.substr(amp + 1);
    key = key.substr(0, amp);
  }
  for (const TemplateAlternative& alternative : template_alternatives(key)) expression.alternatives.push_back(alternative);
  return expression;
}

}  // namespace nuvex::video::templating
