/*
 * Lists the field names used in a template, by stepping through its pieces and, inside each field,
 * through the alternatives of its key.
 */
#include "nuvex-video/template/field_names.hpp"

#include <iterator>

namespace nuvex::video::templating {
namespace {

// The key part of a field's text: before its "&" and "|".
std::string_view key_of(std::string_view name) {
  // Without a "|" or "&" the find gives npos, and substr then keeps the whole text.
  name = name.substr(0, name.find('|'));
  return name.substr(0, name.find('&'));
}

}  // namespace

FieldNamesOfPieces::FieldNamesOfPieces(std::vector<TemplatePiece> pieces)
    : pieces_(std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end())) {}

std::optional<std::string_view> FieldNamesOfPieces::next() {
  while (true) {
    // The current field is used up before the next piece is taken, which keeps template order.
    if (current_ && at_ != std::default_sentinel) {
      const std::string_view name = at_->name;
      ++at_;
      return name;
    }
    current_.reset();
    if (pieces_.empty()) return std::nullopt;
    const TemplatePiece piece = pieces_.front();
    pieces_.pop_front();
    if (const auto* field = std::get_if<FieldPiece>(&piece)) {
      current_.emplace(key_of(field->name));
      // The iterator belongs to the walk just placed in current_, so both must be replaced
      // together.
      at_ = current_->begin();
    }
  }
}

std::vector<std::string> template_field_names(std::string_view template_text) {
  std::vector<std::string> names;
  FieldNamesOfPieces walk = field_names_of_pieces(parse_output_template(template_text));
  while (const auto name = walk.next()) names.emplace_back(*name);
  return names;
}

}  // namespace nuvex::video::templating
