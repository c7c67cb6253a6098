#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nuvex-video/records/video_info.hpp"
#include "nuvex-video/template/field_expression.hpp"
#include "nuvex-video/template/template_pieces.hpp"

namespace nuvex::video::templating {

// Widths and "f" precisions beyond this are taken as this, so no template asks for more text
// than a name can use (or more digits than the fixed-point writer gives).
inline constexpr std::uint64_t max_field_width = 65535;

// One field rendered: the first alternative with a value (a date format needs exactly 8 digits,
// YYYYMMDD), else the default text as written, else missing. A replacement puts the value into
// each "{...}"; otherwise "d", "i", "u" give the number cut to a whole, "f", "F" fixed-point
// digits (6 by default), other conversions the text cut to the precision; then padding to the
// width. A value that is no number for a numeric conversion gives the default, or missing.
std::optional<std::string> render_output_template(const FieldExpression& expression, const FieldPiece& field,
                                                  const records::VideoInfo& video, std::string_view ext);

// A rendered piece: literal text, or a field's value (none when missing).
struct RenderedField {
  std::optional<std::string> value;
  friend bool operator==(const RenderedField&, const RenderedField&) = default;
};
using RenderedPiece = std::variant<LiteralPiece, RenderedField>;

// Every piece of the template, its fields rendered. Literal pieces are views of `text`.
std::vector<RenderedPiece> render_template_pieces(std::string_view text, const records::VideoInfo& video,
                                                  std::string_view ext);

}  // namespace nuvex::video::templating
