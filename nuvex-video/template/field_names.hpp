#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-video/template/field_expression.hpp"
#include "nuvex-video/template/template_pieces.hpp"

namespace nuvex::video::templating {

// The field names a parsed template refers to, walked lazily in template order: every
// alternative of every field (the replacement and default are not names), a name once for each
// time it is used. Takes the pieces over and lets each go once passed; the names are views of
// the template text.
class FieldNamesOfPieces {
 public:
  explicit FieldNamesOfPieces(std::vector<TemplatePiece> pieces);
  std::optional<std::string_view> next();

 private:
  std::deque<TemplatePiece> pieces_;
  std::optional<TemplateAlternatives> current_;
  TemplateAlternatives::iterator at_;
};

inline FieldNamesOfPieces field_names_of_pieces(std::vector<TemplatePiece> pieces) {
  return FieldNamesOfPieces(std::move(pieces));
}

// The field names the template refers to, in order (see FieldNamesOfPieces).
std::vector<std::string> template_field_names(std::string_view template_text);

}  // namespace nuvex::video::templating
