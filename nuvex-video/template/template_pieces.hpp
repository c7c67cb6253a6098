#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

// The pieces of an output-name template such as "%(title)s [%(id)s].%(ext)s". Pieces are views
// of the template text, which must outlive them.
namespace nuvex::video::templating {

// Text copied unchanged.
struct LiteralPiece {
  std::string_view text;
  friend bool operator==(const LiteralPiece&, const LiteralPiece&) = default;
};

// One "%(name)s"-style field: `left` pads on the right ("-"), `zero` pads numbers with zeros ("0"),
// `width` 0 means no padding.
struct FieldPiece {
  std::string_view name{};
  bool left = false;
  bool zero = false;
  std::uint64_t width = 0;
  std::optional<std::uint64_t> precision{};
  char conversion = 's';
  friend bool operator==(const FieldPiece&, const FieldPiece&) = default;
};

using TemplatePiece = std::variant<LiteralPiece, FieldPiece>;

// The pieces in template order. Never fails: "%%" is one "%", a "%" that starts no field stays
// as text, and a field whose conversion is missing or unknown is conversion "s" with the
// characters after its ")" left as text. Adjacent text may come as more than one literal piece.
std::vector<TemplatePiece> parse_output_template(std::string_view text);

}  // namespace nuvex::video::templating
