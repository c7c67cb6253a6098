/*
 * Checks how VideoDecision and its entries are read from JSON, mostly by comparing text. A table
 * case passes its input through read_outcome and expects either "ok " plus the record written back
 * as JSON, or the bare error message. The expected texts are built from one default record in
 * which a case replaces only the part it is about, so a change in another field shows up too. The
 * last tests turn a parsed entry into a VideoEntry and compare the values directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/capture/video_decision.hpp"
#include "testing/records/record_outcome.hpp"

namespace nuvex::core::manager::capture {
namespace {

using nuvex::testing::records::read_outcome;
using nuvex::testing::records::ReadCase;
using nuvex::testing::records::ReadTable;
using nuvex::testing::records::Via;

// The written form of a record read from {}. The comparison is on text, so key order and spacing
// matter here: a field added to the record or moved within it must be changed here too, and in the
// array_of_14 case, which spells out its own result.
constexpr std::string_view kDefaults =
    R"({"captureId":"","pageUrl":"","choice":null,"options":null,"saveDir":null,"title":null,"thumbnail":null,)"
    R"("duration":null,"entries":[],"mode":{"type":"now"},"context":null,"oneAtATime":false,"section":null,"fileName":null})";

// The section goes in as raw JSON, so a case can pass an object, an array or null alike.
std::string with_section(std::string_view section) { return R"({"section":)" + std::string(section) + "}"; }

// Expects the defaults with only the section changed. The section is given in its written form,
// where whole seconds carry a decimal: an end of 70 is expected as 70.0.
std::string decision_ok(std::string_view section) {
  return "ok " + nuvex::testing::records::replaced(std::string(kDefaults), R"("section":null)",
                                                   R"("section":)" + std::string(section));
}

// Builds a positional record from the first n values, in the field order of kDefaults. The record
// has 14 fields; the fifteenth value exists only to make the array one too long. n must not exceed
// 15, the size of the table, since the loop does not check it.
std::string array_of(std::size_t n) {
  std::string out = "[";
  const char* values[] = {R"("c1")", R"("https://v.test/w")", "null", "null", R"("/d")", R"("T")", "null", "12.5",
                          "[]", R"({"type":"later"})", "null", "true", "[1,2]", R"("Name")", "null"};
  // The separator is made a std::string first, because two C strings cannot be joined with +.
  for (std::size_t i = 0; i < n; ++i) out += std::string(i ? "," : "") + values[i];
  return out + "]";
}

// The reading function comes with the case, so the body names no record type; VideoDecision enters
// through the decision constant.
TEST_P(ReadTable, VideoDecisionReads) { EXPECT_EQ(GetParam().read(GetParam().input, GetParam().via), GetParam().expected); }

constexpr auto decision = &read_outcome<VideoDecision>;
// One message covers a bound of the wrong type, a negative one and a badly written time. A bound
// that is absent gives the missing field error instead.
constexpr const char* kBound = "expected seconds or a time like 1:23";

// An absent key takes its default, but an explicit null is refused for mode, entries and
// oneAtATime, while choice, options, context and section accept it. Via::text adds the position to
// an error: in {"entries":[7]} the 7 is the thirteenth character, hence column 13. Clock times
// become seconds, so "1:23" gives 60 + 23 = 83.0 and " 1:05 " gives 65.0 with its blanks ignored,
// but "1:60" is refused because the seconds part must stay below 60.
INSTANTIATE_TEST_SUITE_P(
    Decision, ReadTable,
    ::testing::Values(
        ReadCase{"empty_object_defaults", decision, Via::tree, "{}", "ok " + std::string(kDefaults)},
        ReadCase{"unknown_keys_ignored", decision, Via::text, R"({"nope":1,"captureId":"c"})",
                 "ok " + nuvex::testing::records::replaced(std::string(kDefaults), R"("captureId":"")", R"("captureId":"c")")},
        ReadCase{"mode_null", decision, Via::tree, R"({"mode":null})", "invalid type: null, expected adjacently tagged enum StartMode"},
        ReadCase{"entries_null", decision, Via::tree, R"({"entries":null})", "invalid type: null, expected a sequence"},
        ReadCase{"one_at_a_time_null", decision, Via::tree, R"({"oneAtATime":null})", "invalid type: null, expected a boolean"},
        ReadCase{"raw_values_null", decision, Via::tree, R"({"choice":null,"options":null,"context":null})", "ok " + std::string(kDefaults)},
        ReadCase{"array_of_14", decision, Via::tree, array_of(14),
                 R"(ok {"captureId":"c1","pageUrl":"https://v.test/w","choice":null,"options":null,"saveDir":"/d","title":"T",)"
                 R"("thumbnail":null,"duration":12.5,"entries":[],"mode":{"type":"later"},"context":null,"oneAtATime":true,)"
                 R"("section":{"start":1.0,"end":2.0},"fileName":"Name"})"},
        ReadCase{"array_of_15", decision, Via::tree, array_of(15), "invalid length 15, expected fewer elements in array"},
        ReadCase{"array_short_takes_defaults", decision, Via::tree, R"(["c1"])",
                 "ok " + nuvex::testing::records::replaced(std::string(kDefaults), R"("captureId":"")", R"("captureId":"c1")")},
        ReadCase{"a_text", decision, Via::tree, R"("decide")", "invalid type: string \"decide\", expected struct VideoDecision"},
        ReadCase{"entry_number", decision, Via::tree, R"({"entries":["https://v.test/1",7]})",
                 "data did not match any variant of untagged enum VideoEntryIn"},
        ReadCase{"entry_number_text", decision, Via::text, R"({"entries":[7]})",
                 "data did not match any variant of untagged enum VideoEntryIn at line 1 column 13"},
        ReadCase{"entry_without_url", decision, Via::tree, R"({"entries":[{"title":"x"}]})",
                 "data did not match any variant of untagged enum VideoEntryIn"},
        ReadCase{"entry_negative_index", decision, Via::tree, R"({"entries":[{"url":"u","index":-1}]})",
                 "data did not match any variant of untagged enum VideoEntryIn"},
        ReadCase{"entries_mixed", decision, Via::text,
                 R"({"entries":["https://v.test/1",{"url":"https://v.test/2","title":"Two","index":2},{"url":"u3","title":null}]})",
                 "ok " + nuvex::testing::records::replaced(
                             std::string(kDefaults), R"("entries":[])",
                             R"("entries":["https://v.test/1",{"url":"https://v.test/2","title":"Two","index":2},{"url":"u3","title":null,"index":null}])")},
        // Sections as the bridge gives them.
        ReadCase{"section_clock_and_number", decision, Via::tree, with_section(R"({"start":"1:23","end":90.5})"),
                 decision_ok(R"({"start":83.0,"end":90.5})")},
        ReadCase{"section_array", decision, Via::tree, with_section("[0,60]"), decision_ok(R"({"start":0.0,"end":60.0})")},
        ReadCase{"section_padded_clock", decision, Via::tree, with_section(R"({"start":" 1:05 ","end":70})"),
                 decision_ok(R"({"start":65.0,"end":70.0})")},
        ReadCase{"section_negative", decision, Via::tree, with_section(R"({"start":-1,"end":2})"), kBound},
        ReadCase{"section_sixty_seconds", decision, Via::tree, with_section(R"({"start":"1:60","end":2})"), kBound},
        ReadCase{"section_bare_fraction", decision, Via::tree, with_section(R"({"start":".5","end":2})"), kBound},
        ReadCase{"section_trailing_dot", decision, Via::tree, with_section(R"({"start":"5.","end":2})"), kBound},
        ReadCase{"section_four_parts", decision, Via::tree, with_section(R"({"start":"1:2:3:4","end":2})"), kBound},
        ReadCase{"section_blanks", decision, Via::tree, with_section(R"({"start":"  ","end":2})"), kBound},
        ReadCase{"section_boolean", decision, Via::tree, with_section(R"({"start":true,"end":2})"), kBound},
        ReadCase{"section_only_end", decision, Via::tree, with_section(R"({"end":2})"), "missing field `start`"},
        ReadCase{"section_empty", decision, Via::tree, with_section("{}"), "missing field `start`"},
        ReadCase{"section_null", decision, Via::tree, with_section("null"), "ok " + std::string(kDefaults)}),
    [](const auto& info) { return std::string(info.param.name) + "_" + nuvex::testing::records::via_name(info.param.via); });

// The input is the JSON of a single entry, not of a whole decision.
struct EntryCase {
  const char* name;
  const char* input;
  VideoEntry entry;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// EntryCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class IntoEntry : public ::testing::TestWithParam<EntryCase> {};

// Parsing keeps the entry as it was sent, either a bare address or an object; into_entry brings
// both to one shape. The ASSERT has to come first, as read holds no entry to convert after an
// error.
TEST_P(IntoEntry, GivesAddressTitleAndIndex) {
  auto read = json::read_text<VideoEntryIn>(GetParam().input);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->into_entry(), GetParam().entry);
}

// A title that is empty or only blanks becomes no title, yet " Two " keeps its outer spaces:
// blanks decide whether a title exists and are not trimmed from one that does. A bare address has
// neither title nor index.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntoEntry,
    ::testing::Values(EntryCase{"bare_address", R"("https://v.test/a")", {"https://v.test/a", std::nullopt, std::nullopt}},
                      EntryCase{"object", R"({"url":"u","title":" Two ","index":2})", {"u", " Two ", 2}},
                      EntryCase{"blank_title", R"({"url":"u","title":"  ","index":null})", {"u", std::nullopt, std::nullopt}},
                      EntryCase{"empty_title", R"({"url":"u","title":""})", {"u", std::nullopt, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::manager::capture
