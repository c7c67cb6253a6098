#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "nuvex-base/text/split_walk.hpp"

// What a template field names: "%(upload_date>%Y-%m-%d,title&[{}]|none)s" has the alternatives
// upload_date (with a date format) and title, the replacement "[{}]" and the default "none".
// Everything is a view of the field's text.
namespace nuvex::video::templating {

// One alternative: a field name (trimmed, never empty) and the date format after its first ">"
// (present but possibly empty when there is a ">").
struct TemplateAlternative {
  std::string_view name;
  std::optional<std::string_view> date_format;
  friend bool operator==(const TemplateAlternative&, const TemplateAlternative&) = default;
};

// One piece of a field's key as an alternative: cut at its first ">", the name trimmed; none
// when the name is empty.
std::optional<TemplateAlternative> alternative_of_piece(std::string_view piece);

// The alternatives of a field's key part (the text before its "&" and "|"), in order, walked
// lazily: the key is cut at every ",", each piece at its first ">", and pieces whose trimmed name
// is empty are skipped.
using TemplateAlternatives = text::SplitWalk<TemplateAlternative, alternative_of_piece, ','>;

inline TemplateAlternatives template_alternatives(std::string_view key) { return TemplateAlternatives(key); }

// A field's text split: the default after the first "|", the replacement after the first "&" of
// the text before it, and the alternatives of the rest.
struct FieldExpression {
  std::vector<TemplateAlternative> alternatives;
  std::optional<std::string_view> replacement;
  std::optional<std::string_view> fallback;  // the default text
  friend bool operator==(const FieldExpression&, const FieldExpression&) = default;
};

FieldExpression parse_field_expression(std::string_view name);

}  // namespace nuvex::video::templating
