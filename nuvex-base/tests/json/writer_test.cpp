#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nuvex-base/json/float_text.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/json/value_builder.hpp"

namespace nuvex::json {
namespace {

struct FloatCase {
  double value;
  FloatWidth width;
  const char* text;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << (c.width == FloatWidth::f32 ? "f32_" : "f64_") << c.text; }

class FloatLayout : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatLayout, ShortestDigitsAtFieldWidth) {
  const auto& c = GetParam();
  EXPECT_EQ(float_text(c.value, c.width), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatLayout,
    ::testing::Values(FloatCase{0.0, FloatWidth::f64, "0.0"}, FloatCase{-0.0, FloatWidth::f64, "-0.0"},
                      FloatCase{1.0, FloatWidth::f64, "1.0"}, FloatCase{0.6, FloatWidth::f64, "0.6"},
                      FloatCase{static_cast<double>(0.6f), FloatWidth::f32, "0.6"},
                      FloatCase{static_cast<double>(0.6f), FloatWidth::f64, "0.6000000238418579"},
                      FloatCase{1e15, FloatWidth::f64, "1000000000000000.0"}, FloatCase{1e16, FloatWidth::f64, "1e16"},
                      FloatCase{1.5e16, FloatWidth::f64, "1.5e16"}, FloatCase{1e-5, FloatWidth::f64, "0.00001"},
                      FloatCase{1e-6, FloatWidth::f64, "1e-6"}, FloatCase{-2.5e-7, FloatWidth::f64, "-2.5e-7"},
                      FloatCase{1e21, FloatWidth::f64, "1e21"}, FloatCase{123.456, FloatWidth::f64, "123.456"},
                      FloatCase{1e12, FloatWidth::f32, "1000000000000.0"}, FloatCase{1e13, FloatWidth::f32, "1e13"},
                      FloatCase{1e-6, FloatWidth::f32, "0.000001"}, FloatCase{1e-7, FloatWidth::f32, "1e-7"},
                      FloatCase{std::numeric_limits<double>::quiet_NaN(), FloatWidth::f64, "null"},
                      FloatCase{std::numeric_limits<double>::infinity(), FloatWidth::f32, "null"},
                      FloatCase{5e-324, FloatWidth::f64, "5e-324"}, FloatCase{1.7976931348623157e308, FloatWidth::f64, "1.7976931348623157e308"}));

Value sample() {
  Object inner;
  inner["list"] = Array{Value(1), Value(-2), Value(2.5)};
  inner["empty_list"] = Array{};
  inner["empty_map"] = Object{};
  Object top;
  top["b"] = Value(std::move(inner));
  top["a"] = Value("x");
  top["n"] = Value(nullptr);
  return Value(std::move(top));
}

TEST(Writer, CompactHasNoWhitespaceAndKeyOrder) {
  EXPECT_EQ(to_text(sample()), R"({"a":"x","b":{"empty_list":[],"empty_map":{},"list":[1,-2,2.5]},"n":null})");
}

TEST(Writer, PrettyIndentsTwoSpacesAndKeepsEmptyContainersOnTheirLine) {
  EXPECT_EQ(to_pretty_text(sample()),
            "{\n"
            "  \"a\": \"x\",\n"
            "  \"b\": {\n"
            "    \"empty_list\": [],\n"
            "    \"empty_map\": {},\n"
            "    \"list\": [\n"
            "      1,\n"
            "      -2,\n"
            "      2.5\n"
            "    ]\n"
            "  },\n"
            "  \"n\": null\n"
            "}");
  EXPECT_EQ(to_pretty_text(Value(Array{})), "[]");
  EXPECT_EQ(to_pretty_text(Value(7)), "7");
}

TEST(Writer, EscapesOnlyWhatItMust) {
  // tab, quote, é, U+0001, slash, DEL
  EXPECT_EQ(to_text(Value("a\tb\"c\xC3\xA9\x01/\x7F\\")), "\"a\\tb\\\"c\xC3\xA9\\u0001/\x7F\\\\\"");
  EXPECT_EQ(to_text(Value("\b\f\n\r\x1f")), R"("\b\f\n\r\u001f")");
}

TEST(Writer, FloatNodesAndNonFiniteValues) {
  EXPECT_EQ(to_text(Value(0.6f)), "0.6000000238418579");
  EXPECT_TRUE(Value(std::nan("")).is_null());
  ValueBuilder b;
  b.begin_array();
  b.f64(static_cast<double>(0.6f), FloatWidth::f32);
  b.f64(std::numeric_limits<double>::infinity(), FloatWidth::f64);
  b.end_array();
  EXPECT_EQ(to_text(b.take()), "[0.6000000238418579,null]");
}

TEST(Writer, ValueBuilderMakesTheSameTreeAsParsing) {
  ValueBuilder b;
  b.value(sample());
  EXPECT_EQ(b.take(), sample());
}

}  // namespace
}  // namespace nuvex::json
