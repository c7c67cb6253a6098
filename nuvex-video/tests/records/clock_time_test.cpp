/*
 * Checks how a time bound is read and how seconds are printed again. The first table drives
 * parse_clock_time on bare text, which yields seconds or nothing. The second puts a bound into a
 * Section and reads it from text, from a parsed tree and through section_time_from_value, so the
 * three roads must agree on both value and refusal. The last test covers the labels made from
 * seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-video/records/clock_time.hpp"
#include "nuvex-video/records/section.hpp"
#include "nuvex-video/records/section_label.hpp"
#include "testing/records/record_outcome.hpp"

namespace nuvex::video::records {
namespace {

using testing::records::Via;

struct ClockCase {
  const char* text;
  std::optional<double> seconds;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ClockTime : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTime, GivesSecondsOrNothing) {
  const auto& c = GetParam();
  EXPECT_EQ(parse_clock_time(c.text), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, ClockTime,
    ::testing::Values(ClockCase{"83", 83}, ClockCase{"1:23", 83}, ClockCase{"0:01:23", 83}, ClockCase{"1:23.5", 83.5},
                      ClockCase{"1:02:03.5", 3723.5}, ClockCase{"01:02:03.5", 3723.5}, ClockCase{"90:00", 5400},
                      ClockCase{"75:00", 4500}, ClockCase{"100:00:00", 360000}, ClockCase{"999:59:59", 3599999},
                      ClockCase{"1:5", 65}, ClockCase{"7.25", 7.25}, ClockCase{"0:59.9", 59.9}, ClockCase{" 1:23 ", 83},
                      ClockCase{"\u00a0\u30001:23\u2028", 83},
                      // refused forms
                      ClockCase{"1:60", {}}, ClockCase{"0:60", {}}, ClockCase{"1:60.0", {}}, ClockCase{"1:2:60", {}},
                      ClockCase{"1:60:00", {}}, ClockCase{"1:2:3:4", {}}, ClockCase{"1.5:00", {}}, ClockCase{"1:30.", {}},
                      ClockCase{"1:30.5.5", {}}, ClockCase{".5", {}}, ClockCase{"5.", {}}, ClockCase{"1.", {}},
                      ClockCase{"1:", {}}, ClockCase{":30", {}}, ClockCase{"1::2", {}}, ClockCase{"-5", {}},
                      ClockCase{"+5", {}}, ClockCase{"1e2", {}}, ClockCase{"1 :23", {}}, ClockCase{"", {}},
                      ClockCase{"   ", {}}, ClockCase{"\u0661:23", {}}));

// One bound read through a Section, on both roads; the other bound is a plain 0.
struct BoundCase {
  const char* name;
  // Raw JSON, so a text bound brings its own quotes.
  std::string bound;
  std::optional<double> seconds;  // nothing: refused with the bound message
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class SectionBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(SectionBound, ReadsSecondsOrRefusesWithOneMessage) {
  const auto& c = GetParam();
  const std::string text = R"({"start":)" + c.bound + R"(,"end":0})";
  auto from_text = json::read_text<Section>(text);
  auto tree = json::parse(text);
  ASSERT_TRUE(tree) << tree.error().message();
  auto from_tree = json::read_value<Section>(*tree);
  auto direct = section_time_from_value(*tree->find("start"));
  if (c.seconds) {
    ASSERT_TRUE(from_text) << from_text.error().message();
    ASSERT_TRUE(from_tree) << from_tree.error().message();
    ASSERT_TRUE(direct) << direct.error().message();
    EXPECT_EQ(from_text->start, *c.seconds);
    EXPECT_EQ(from_tree->start, *c.seconds);
    EXPECT_EQ(*direct, *c.seconds);
  } else {
    ASSERT_FALSE(from_text);
    ASSERT_FALSE(from_tree);
    ASSERT_FALSE(direct);
    // Of the three roads, the text one adds a position. The part up to the bound is 9 characters
    // long, so the column is that of the bound's last character: -1 gives 9 + 2 = 11.
    EXPECT_EQ(from_text.error().message(), "expected seconds or a time like 1:23 at line 1 column " + std::to_string(9 + c.bound.size()));
    EXPECT_EQ(from_tree.error().message(), "expected seconds or a time like 1:23");
    EXPECT_EQ(direct.error().message(), "expected seconds or a time like 1:23");
  }
}

// An exponent is fine in a JSON number though clock text refuses it, and a negative zero passes
// while -0.5 does not.
INSTANTIATE_TEST_SUITE_P(
    Rule, SectionBound,
    ::testing::Values(BoundCase{"integer", "83", 83}, BoundCase{"fraction", "83.25", 83.25}, BoundCase{"exponent", "1e2", 100},
                      BoundCase{"seconds_text", R"("83")", 83}, BoundCase{"clock_text", R"("1:23")", 83},
                      BoundCase{"hours_text", R"("0:01:23")", 83}, BoundCase{"fraction_text", R"("1:23.5")", 83.5},
                      BoundCase{"minus_zero", "-0", 0}, BoundCase{"minus_zero_float", "-0.0", 0},
                      BoundCase{"negative_integer", "-1", {}}, BoundCase{"negative_fraction", "-0.5", {}},
                      BoundCase{"null", "null", {}}, BoundCase{"true", "true", {}},
                      BoundCase{"array", "[1,2]", {}}, BoundCase{"object", R"({"s":1})", {}},
                      BoundCase{"minute_60", R"("1:60")", {}}, BoundCase{"signed_text", R"("-5")", {}},
                      BoundCase{"empty_text", R"("")", {}}, BoundCase{"blank_text", R"("  ")", {}},
                      BoundCase{"four_parts", R"("1:2:3:4")", {}}));

// -0.0 compares equal to 0.0, so that comparison cannot see a sign; the printed forms can, and
// must show none.
TEST(SectionBound, NegativeZeroStaysAZeroThatPrintsAsZero) {
  auto s = json::read_text<Section>(R"({"start":-0,"end":-0.0})");
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(s->start, 0.0);
  EXPECT_EQ(duration_label(s->end), "0s");
  EXPECT_EQ(section_seconds_text(s->end), "0");
}

// [1,] is broken JSON, unlike the well-formed [1,2] in the table, so the syntax error must win
// over the bound message.
TEST(SectionBound, MalformedTextKeepsTheParsersOwnMessage) {
  auto s = json::read_text<Section>(R"({"start":[1,],"end":0})");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message().find("expected seconds"), std::string::npos) << s.error().message();
}

TEST(SectionLabels, NameBoundsAndSections) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // Seconds are rounded before they are split, so 59.5 becomes 60 and prints 1m00s. Negative
  // values and NaN give 0s. Huge values stop at 2^64 - 1 = 18446744073709551615, which is
  // 5124095576030431 * 3600 + 15, hence the 00m15s.
  const std::pair<double, const char*> labels[] = {
      {0, "0s"}, {5, "5s"}, {4.5, "5s"}, {65, "1m05s"}, {59.5, "1m00s"}, {3600, "1h00m00s"}, {3723.4, "1h02m03s"},
      {-3, "0s"}, {nan, "0s"}, {1e30, "5124095576030431h00m15s"}, {std::numeric_limits<double>::infinity(), "5124095576030431h00m15s"},
  };
  for (const auto& [seconds, label] : labels) EXPECT_EQ(duration_label(seconds), label) << seconds;
  EXPECT_EQ(section_label(Section{65, 3723.4}), " (1m05s\u20131h02m03s)");

  // Here at most three decimals are kept and trailing zeros dropped, and infinity gives 0, where
  // duration_label gives its largest value.
  const std::pair<double, const char*> texts[] = {
      {83, "83"}, {1.5, "1.5"}, {0, "0"}, {12.3456, "12.346"}, {0.0004, "0"}, {-1, "0"}, {nan, "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& [seconds, text] : texts) EXPECT_EQ(section_seconds_text(seconds), text) << seconds;
}

}  // namespace
}  // namespace nuvex::video::records
