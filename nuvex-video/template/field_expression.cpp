/*
 * Splits a field's text into its alternatives, replacement and default by cutting views, so the
 * results are valid only as long as the text passed in.
 */
#include "nuvex-video/template/field_expression.hpp"

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::templating {

std::optional<TemplateAlternative> alternative_of_piece(std::string_view piece) {
  std::optional<std::string_view> format;
  // Only the first ">" cuts, so a later one belongs to the format, which is not trimmed.
  if (const std::size_t gt = piece.find('>'); gt != std::string_view::npos) {
    format = piece.substr(gt + 1);
    piece = piece.substr(0, gt);
  }
  const std::string_view name = text::trim(piece);
  if (name.empty()) return std::nullopt;
  return TemplateAlternative{name, format};
}

FieldExpression parse_field_expression(std::string_view name) {
  FieldExpression expression;
  std::string_view key = name;
  // The default is cut off first, so an "&" inside it is plain text: "a|b&c" has the default "b&c"
  // and no replacement.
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
