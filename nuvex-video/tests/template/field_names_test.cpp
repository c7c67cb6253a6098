/*
 * Checks how an output template is read before any value is filled in. The template text is cut
 * into literal and field pieces, a field's key is split into alternatives, replacement and
 * default, and the names used can be listed at once or walked one by one. Two helpers for cleaning
 * names and printing whole numbers are covered as well.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/template/field_expression.hpp"
#include "nuvex-video/template/field_names.hpp"
#include "nuvex-video/template/field_value.hpp"
#include "nuvex-video/template/name_separators.hpp"
#include "nuvex-video/template/template_pieces.hpp"

namespace nuvex::video::templating {
namespace {

using Names = std::vector<std::string>;

// Collects the range into a vector so that a whole result can be compared at once.
std::vector<TemplateAlternative> alternatives(std::string_view key) {
  std::vector<TemplateAlternative> out;
  for (const TemplateAlternative& alternative : template_alternatives(key)) out.push_back(alternative);
  return out;
}

TEST(TemplateAlternatives, CutsAtCommasAndFirstGreaterThan) {
  // Space around a name is trimmed and blank alternatives vanish. The first > starts the format,
  // so later ones belong to it, and "a>" has an empty format, which differs from having none.
  EXPECT_EQ(alternatives("upload_date>%Y-%m-%d, id"),
            (std::vector<TemplateAlternative>{{"upload_date", "%Y-%m-%d"}, {"id", std::nullopt}}));
  EXPECT_EQ(alternatives(" , ,x"), (std::vector<TemplateAlternative>{{"x", std::nullopt}}));
  EXPECT_EQ(alternatives("a>"), (std::vector<TemplateAlternative>{{"a", ""}}));
  EXPECT_EQ(alternatives("a>b>c"), (std::vector<TemplateAlternative>{{"a", "b>c"}}));
  EXPECT_EQ(alternatives("a,"), (std::vector<TemplateAlternative>{{"a", std::nullopt}}));
  EXPECT_TRUE(alternatives("").empty());
}

TEST(FieldExpression, SplitsDefaultThenReplacement) {
  // The first | is cut off before & is looked for, so an & or a second | in the default stays
  // text: "x&y|z" is kept whole.
  const FieldExpression e = parse_field_expression("a,b&[{}]|x&y|z");
  EXPECT_EQ(e.alternatives, (std::vector<TemplateAlternative>{{"a", std::nullopt}, {"b", std::nullopt}}));
  EXPECT_EQ(e.replacement, "[{}]");
  EXPECT_EQ(e.fallback, "x&y|z");
  // An empty default is still a default, distinct from none.
  EXPECT_EQ(parse_field_expression("a|").fallback, "");
  EXPECT_EQ(parse_field_expression("a").fallback, std::nullopt);
}

TEST(TemplateFieldNames, ListsEveryAlternativeInOrder) {
  EXPECT_EQ(template_field_names("just text 100%% and %d"), Names{});
  EXPECT_EQ(template_field_names("%(title)s - %(title)s"), (Names{"title", "title"}));
  // Format, replacement and default add no names, and neither do an empty key or an unclosed
  // field.
  EXPECT_EQ(template_field_names("%(upload_date>%Y,id&{}|none)s/%()s%(x"), (Names{"upload_date", "id"}));
}

TEST(FieldNamesOfPieces, WalksLazily) {
  const std::string text = "%(a)s-%(b,c)s";
  FieldNamesOfPieces walk = field_names_of_pieces(parse_output_template(text));
  EXPECT_EQ(walk.next(), "a");
  EXPECT_EQ(walk.next(), "b");
  EXPECT_EQ(walk.next(), "c");
  EXPECT_EQ(walk.next(), std::nullopt);
  // Asking again after the end is allowed and still gives nothing.
  EXPECT_EQ(walk.next(), std::nullopt);
}

TEST(ParseOutputTemplate, ReadsFlagsWidthAndPrecision) {
  // In the first field - and 0 are recorded, while #, space and + are accepted without a trace in
  // the piece; then come width 12, precision 3 and f. The y between the fields is the third piece.
  // Numbers too large to hold become 0.
  const auto pieces = parse_output_template("x%(t)-# +012.3fy%(u)99999999999999999999.99999999999999999999d");
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(std::get<LiteralPiece>(pieces[0]).text, "x");
  EXPECT_EQ(std::get<FieldPiece>(pieces[1]),
            (FieldPiece{.name = "t", .left = true, .zero = true, .width = 12, .precision = 3, .conversion = 'f'}));
  EXPECT_EQ(std::get<FieldPiece>(pieces[3]), (FieldPiece{.name = "u", .width = 0, .precision = 0, .conversion = 'd'}));
  // A point without digits means precision 0, not a missing precision.
  EXPECT_EQ(std::get<FieldPiece>(parse_output_template("%(t).s")[0]).precision, 0u);
}

TEST(TrimSeparators, TrimsWhiteSpaceDashesAndUnderscores) {
  EXPECT_EQ(trim_separators(" - My Title _ "), "My Title");
  EXPECT_EQ(trim_separators("a-b_c"), "a-b_c");
  EXPECT_EQ(trim_separators("_- _"), "");
}

TEST(WholeNumberText, TruncatesAndSaturates) {
  EXPECT_EQ(whole_number_text(125.9), "125");
  // Zero is also the answer for negative numbers and NaN, and values above the unsigned 64-bit
  // range stop at its maximum.
  EXPECT_EQ(whole_number_text(0.0), "0");
  EXPECT_EQ(whole_number_text(-3.5), "0");
  EXPECT_EQ(whole_number_text(std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(whole_number_text(1e20), "18446744073709551615");
}

}  // namespace
}  // namespace nuvex::video::templating
