// The JSON forms of a queue's schedule and its post action: read on both roads, and written back
// (the "ok" text is the compact form the store keeps in the `schedule` column).
#include <gtest/gtest.h>

#include <string>

#include "nuvex-core/store/schedule.hpp"
#include "testing/records/record_outcome.hpp"

namespace nuvex::core::store {
namespace {

using testing::records::read_outcome;
using testing::records::ReadCase;
using testing::records::ReadTable;
using testing::records::Via;

// A function pointer kept as a constant, so each row below can carry the reader for its own record
// type. It yields a single string: "ok " and the record written back, or the bare error message.
constexpr auto action = read_outcome<PostAction>;
constexpr auto schedule = read_outcome<Schedule>;

// Compared as text, so the order of the keys counts as much as their values. The compiler joins
// the two raw literals into one line without a break between them.
const std::string kDefaultSchedule =
    R"({"enabled":false,"startTime":null,"stopTime":null,"days":[],"onceDate":null,"retryFailed":false,)"
    R"("onComplete":{"type":"none"},"wake":false})";
// The tail of the unknown-variant message, with the names in the order in which the message lists
// them. They are lower case, which is why `Shutdown` is refused below.
const std::string kVariants =
    "expected one of `none`, `exit`, `sleep`, `hibernate`, `shutdown`, `lock`, `sound`, `command`";

// One body serves both tables below. A success and a refusal are told apart only by the text, so a
// row that should fail but reads well shows up as a plain mismatch.
TEST_P(ReadTable, GivesRecordOrExactMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(c.read(c.input, c.via), c.expected) << c.input;
}

// A refusal on the text road ends with the place where reading stopped; the tree road gives the
// same words without it. In {"type":"sleep","value":1} the digit is character 25, while a command
// without its value is noticed only at the closing brace, character 18. A null value passes for
// sleep and is dropped on writing, but a number is refused. Test names must be unique within a
// suite, so the road is appended to the row's name; two rows may share a name only if their roads
// differ.
INSTANTIATE_TEST_SUITE_P(
    PostActions, ReadTable,
    ::testing::Values(
        // The two written forms: the type alone, and command with its value after the type.
        ReadCase{"none", action, Via::text, R"({"type":"none"})", R"(ok {"type":"none"})"},
        ReadCase{"command", action, Via::tree, R"({"type":"command","value":"x"})",
                 R"(ok {"type":"command","value":"x"})"},
        ReadCase{"value_before_type", action, Via::text, R"({"value":"x","type":"command"})",
                 R"(ok {"type":"command","value":"x"})"},
        ReadCase{"value_before_type", action, Via::tree, R"({"value":"x","type":"command"})",
                 R"(ok {"type":"command","value":"x"})"},
        ReadCase{"sleep_with_null_value", action, Via::text, R"({"type":"sleep","value":null})",
                 R"(ok {"type":"sleep"})"},
        ReadCase{"sleep_alone", action, Via::tree, R"({"type":"sleep"})", R"(ok {"type":"sleep"})"},
        ReadCase{"type_as_one_key_object", action, Via::text, R"({"type":{"lock":null}})", R"(ok {"type":"lock"})"},
        ReadCase{"type_as_one_key_object", action, Via::tree, R"({"type":{"lock":null}})", R"(ok {"type":"lock"})"},
        ReadCase{"extra_key", action, Via::text, R"({"type":"exit","extra":1})", R"(ok {"type":"exit"})"},
        ReadCase{"extra_key", action, Via::tree, R"({"type":"exit","extra":1})", R"(ok {"type":"exit"})"},
        ReadCase{"pair_array", action, Via::text, R"(["command","x"])", R"(ok {"type":"command","value":"x"})"},
        ReadCase{"pair_array", action, Via::tree, R"(["command","x"])", R"(ok {"type":"command","value":"x"})"},
        // Refusals.
        ReadCase{"sleep_with_value", action, Via::text, R"({"type":"sleep","value":1})",
                 "invalid type: integer `1`, expected unit variant PostAction::Sleep at line 1 column 25"},
        ReadCase{"sleep_with_value", action, Via::tree, R"({"type":"sleep","value":1})",
                 "invalid type: integer `1`, expected unit variant PostAction::Sleep"},
        ReadCase{"command_without_value", action, Via::text, R"({"type":"command"})",
                 "missing field `value` at line 1 column 18"},
        ReadCase{"command_without_value", action, Via::tree, R"({"type":"command"})", "missing field `value`"},
        ReadCase{"command_value_not_text", action, Via::tree, R"({"type":"command","value":5})",
                 "invalid type: integer `5`, expected a string"},
        ReadCase{"value_without_type", action, Via::text, R"({"value":null})",
                 "missing field `type` at line 1 column 14"},
        ReadCase{"value_without_type", action, Via::tree, R"({"value":null})", "missing field `type`"},
        ReadCase{"type_twice", action, Via::text, R"({"type":"exit","type":"exit"})",
                 "duplicate field `type` at line 1 column 22"},
        ReadCase{"array_of_one", action, Via::text, R"(["none"])",
                 "invalid length 1, expected adjacently tagged enum PostAction at line 1 column 8"},
        ReadCase{"array_of_one", action, Via::tree, R"(["none"])",
                 "invalid length 1, expected adjacently tagged enum PostAction"},
        ReadCase{"capitalised", action, Via::tree, R"({"type":"Shutdown"})",
                 "unknown variant `Shutdown`, " + kVariants}),
    [](const auto& info) { return std::string(info.param.name) + "_" + via_name(info.param.via); });

// An empty object is a full schedule: each absent member takes its default and is written out. A
// repeated key is refused even when both values agree; the second "enabled" ends at character 25,
// and the message points at the colon after it, column 26.
INSTANTIATE_TEST_SUITE_P(
    Schedules, ReadTable,
    ::testing::Values(ReadCase{"empty_object", schedule, Via::text, "{}", "ok " + kDefaultSchedule},
                      ReadCase{"empty_object", schedule, Via::tree, "{}", "ok " + kDefaultSchedule},
                      ReadCase{"enabled_twice", schedule, Via::text, R"({"enabled":true,"enabled":true})",
                               "duplicate field `enabled` at line 1 column 26"}),
    [](const auto& info) { return std::string(info.param.name) + "_" + via_name(info.param.via); });

}  // namespace
}  // namespace nuvex::core::store
