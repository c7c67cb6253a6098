/*
 * Checks the small DASH text readers one at a time, without a manifest: ISO durations, URL
 * templates, byte ranges and base URLs. The first three are driven by tables that pair a text with
 * its value or its failure. Durations and ranges report failure as an empty optional, while
 * templates and base URLs return an error that the tests compare whole.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "nuvex-engine/media/dash/addressing.hpp"
#include "nuvex-engine/media/dash/iso_duration.hpp"
#include "nuvex-engine/media/dash/template.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;

struct DurationCase {
  const char* text;
  std::optional<MpdDuration> duration;
};
void PrintTo(const DurationCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IsoDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(IsoDuration, ReadsSecondsAndNanoseconds) { EXPECT_EQ(parse_iso_duration(GetParam().text), GetParam().duration); }

// Units add up: P1DT2H is 86400 + 7200 = 93600 s. A fraction is allowed on seconds only, needs
// digits on both sides of the point and keeps nine of them. Years and months are refused, as are
// units out of order. The last two rows sit on either side of the 64-bit limit: 213503982334601
// days still fit in seconds, and one day more would overflow.
const DurationCase kDurationCases[] = {
    {"PT6.0S", MpdDuration{6, 0}},
    {"P1DT2H", MpdDuration{93600, 0}},
    {"PT1H2M3.5S", MpdDuration{3723, 500'000'000}},
    {"PT0.123456789123S", MpdDuration{0, 123'456'789}},
    {"PT10M", MpdDuration{600, 0}},
    {"P0D", MpdDuration{0, 0}},
    {"PT", std::nullopt},
    {"P", std::nullopt},
    {"P1DT", std::nullopt},
    {"P1Y", std::nullopt},
    {"P1M", std::nullopt},
    {"-PT5S", std::nullopt},
    {"PT1.5H", std::nullopt},
    {"PT5S3M", std::nullopt},
    {"PT.5S", std::nullopt},
    {"PT5.S", std::nullopt},
    {"6S", std::nullopt},
    {"P213503982334601D", MpdDuration{18446744073709526400ull, 0}},
    {"P213503982334602D", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Texts, IsoDuration, ::testing::ValuesIn(kDurationCases));

// A row sets either the expansion or the error. The test reads the error whenever the expansion is
// empty, so a failing row must supply one.
struct TemplateCase {
  const char* name;
  const char* pattern;
  std::optional<std::string> expanded;
  std::optional<EngineError> error = std::nullopt;
};
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class DashTemplate : public ::testing::TestWithParam<TemplateCase> {};

// Representation id "v1", number 42, time 9000, bandwidth 128000.
TEST_P(DashTemplate, ExpandsIdentifiers) {
  const TemplateCase& c = GetParam();
  const auto got = expand_dash_template(c.pattern, "v1", 42, 9000, 128000);
  if (c.expanded) {
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
    EXPECT_EQ(*got, *c.expanded);
  } else {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), *c.error);
  }
}

// The width is a minimum and pads with zeros even without a leading 0: 42 at width 5 is 00042,
// while 9000 at width 2 stays whole. The representation id ignores its format, and $$ stands for
// one dollar sign. A malformed format or a missing closing dollar is a dash error; an unknown
// name, including one in the wrong case, is unsupported.
const TemplateCase kTemplateCases[] = {
    {"ZeroPadded", "s$Number%05d$.m4s", "s00042.m4s"},
    {"WidthWithoutZero", "s$Number%5d$.m4s", "s00042.m4s"},
    {"PlusWidth", "$Number%0+3d$", "042"},
    {"NeverCut", "$Time%2d$", "9000"},
    {"WidthZero", "$Number%d$", "42"},
    {"Plain", "$RepresentationID$/$Number$-$Time$-$Bandwidth$", "v1/42-9000-128000"},
    {"IdIgnoresFormat", "$RepresentationID%05d$", "v1"},
    {"Dollar", "a$$b", "a$b"},
    {"NoIdentifiers", "init.mp4", "init.mp4"},
    {"HexFormat", "$Number%x$", std::nullopt, EngineError::dash("bad format x in template")},
    {"LoneSign", "$Number%0+d$", std::nullopt, EngineError::dash("bad format 0+d in template")},
    {"EmptyFormat", "$Number%$", std::nullopt, EngineError::dash("bad format  in template")},
    {"WidthPast65535", "$Number%65536d$", std::nullopt, EngineError::dash("bad format 65536d in template")},
    {"SubNumber", "$SubNumber$", std::nullopt, EngineError::unsupported("DASH template identifier $SubNumber$")},
    {"CaseSensitiveName", "$number$", std::nullopt, EngineError::unsupported("DASH template identifier $number$")},
    {"Unterminated", "seg_$Number", std::nullopt, EngineError::dash("unterminated identifier in template seg_$Number")},
};
INSTANTIATE_TEST_SUITE_P(Patterns, DashTemplate, ::testing::ValuesIn(kTemplateCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
  const char* text;
  std::optional<ByteRange> range;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DashByteRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(DashByteRange, ReadsFirstToLastInclusive) { EXPECT_EQ(parse_dash_byte_range(GetParam().text), GetParam().range); }

// The result is half-open, so its end is the last byte plus one: 100-199 gives {100, 200}. That is
// why a last byte of 18446744073709551615 is refused, as adding one would overflow 64 bits. Spaces
// and plus signs are accepted, but both ends must be present and in order.
const RangeCase kRangeCases[] = {
    {"100-199", ByteRange{100, 200}},
    {" 0 - 0 ", ByteRange{0, 1}},
    {"+5-+6", ByteRange{5, 7}},
    {"199-100", std::nullopt},
    {"abc", std::nullopt},
    {"100-", std::nullopt},
    {"-100", std::nullopt},
    {"0-18446744073709551615", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Texts, DashByteRange, ::testing::ValuesIn(kRangeCases));

// With no BaseURL the inherited base comes back unchanged, file name included; a relative one
// replaces the file name, so "video/" lands under /a/.
TEST(DashBaseUrl, ResolvesAgainstTheInheritedBaseOrKeepsIt) {
  const auto base = url::Url::parse("https://cdn.example/a/manifest.mpd").value();
  EXPECT_EQ(resolve_dash_base_url(base, std::nullopt).value().href(), base.href());
  EXPECT_EQ(resolve_dash_base_url(base, "video/").value().href(), "https://cdn.example/a/video/");
  EXPECT_EQ(resolve_dash_base_url(base, "http://bad host/").error(), EngineError::dash("bad BaseURL: invalid domain character"));
}

}  // namespace
}  // namespace nuvex::engine::media
