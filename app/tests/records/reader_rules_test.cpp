// What the readers of the queue, category, schedule, finish-action and start-mode records accept
// and refuse, and the rules of the item and progress writers that no fixture shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/jobs/job_progress.hpp"
#include "nuvex-core/store/record_json.hpp"

namespace nuvex::app::records {
namespace {

namespace s = core::store;
using core::manager::capture::StartMode;
using core::manager::jobs::JobProgress;

// What reading the text and writing it back gives: the compact text, or "error: " and the message.
template <typename T>
std::string read_back(std::string_view text) {
  // Failures of the reader and of the writer come back in the same form, so a case can expect
  // either through one string.
  auto read = json::read_text<T>(text);
  if (!read) return "error: " + read.error().message();
  auto written = json::write_text(*read);
  if (!written) return "error: " + written.error().message();
  return *written;
}

// The function pointer picks the record type, so cases for different records share one table and
// one test body.
struct ReaderCase {
  const char* name;
  std::string (*read)(std::string_view);
  const char* input;
  const char* want;  // the text written back, or "error: " and a part of the message
};

class ReaderRule : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderRule, ReadsOrRefuses) {
  const ReaderCase& c = GetParam();
  std::string got = c.read(c.input);
  std::string_view want = c.want;
  // The prefix in the expected text chooses the kind of check: a refusal is matched in part, an
  // accepted input in full.
  if (want.starts_with("error: ")) {
    ASSERT_TRUE(got.starts_with("error: ")) << got;
    // The prefix is seven characters long, and what follows may stand anywhere in the message.
    // "error: invalid type" therefore accepts "error: invalid type: integer `5`" with more text
    // after it, and a case need not repeat the whole message.
    EXPECT_NE(got.find(want.substr(7)), std::string::npos) << got;
  } else {
    EXPECT_EQ(got, want);
  }
}

// Each key is written even at its default, with null for the unset times and date, so an empty
// object comes back as this full text.
constexpr const char* kDefaultSchedule =
    R"({"enabled":false,"startTime":null,"stopTime":null,"days":[],"onceDate":null,"retryFailed":false,)"
    R"("onComplete":{"type":"none"},"wake":false})";

// Records read from an object or from an array of values in field order. Schedule fills what is
// missing in both forms; Queue does not, so seven values are refused and eight are read. Category
// allows a missing saveDir key, giving null, but refuses a four-value array. Days must fit 0 to
// 255: -1 and 256 are an invalid value, while 1.5 is an invalid type. For tagged records a null
// value counts as absent where the tag carries none, and a real value there is refused. Case names
// become test names, so they must be unique and without punctuation.
INSTANTIATE_TEST_SUITE_P(
    Records, ReaderRule,
    ::testing::Values(
        ReaderCase{"EmptyScheduleIsTheDefault", &read_back<s::Schedule>, "{}", kDefaultSchedule},
        ReaderCase{"ShortScheduleArrayTakesTrailingDefaults", &read_back<s::Schedule>, R"([true,"01:00"])",
                   R"({"enabled":true,"startTime":"01:00","stopTime":null,"days":[],"onceDate":null,)"
                   R"("retryFailed":false,"onComplete":{"type":"none"},"wake":false})"},
        ReaderCase{"ScheduleDayBelowZero", &read_back<s::Schedule>, R"({"days":[-1]})", "error: invalid value"},
        ReaderCase{"ScheduleDayAboveU8", &read_back<s::Schedule>, R"({"days":[256]})", "error: invalid value"},
        ReaderCase{"ScheduleDayFraction", &read_back<s::Schedule>, R"({"days":[1.5]})", "error: invalid type"},
        ReaderCase{"ScheduleKeyTwice", &read_back<s::Schedule>, R"({"wake":true,"wake":false})",
                   "error: duplicate field `wake`"},
        ReaderCase{"SleepWithNullValue", &read_back<s::PostAction>, R"({"type":"sleep","value":null})",
                   R"({"type":"sleep"})"},
        ReaderCase{"SleepAlone", &read_back<s::PostAction>, R"({"type":"sleep"})", R"({"type":"sleep"})"},
        ReaderCase{"SleepWithAValue", &read_back<s::PostAction>, R"({"type":"sleep","value":5})",
                   "error: invalid type: integer `5`"},
        ReaderCase{"CommandWithoutValue", &read_back<s::PostAction>, R"({"type":"command"})",
                   "error: missing field `value`"},
        ReaderCase{"CommandValueNotText", &read_back<s::PostAction>, R"({"type":"command","value":3})",
                   "error: invalid type"},
        ReaderCase{"TagAsOneKeyObject", &read_back<s::PostAction>, R"({"type":{"lock":null}})", R"({"type":"lock"})"},
        ReaderCase{"TagInUpperCase", &read_back<s::PostAction>, R"({"type":"Lock"})",
                   "error: unknown variant `Lock`, expected one of `none`, `exit`, `sleep`, `hibernate`, "
                   "`shutdown`, `lock`, `sound`, `command`"},
        ReaderCase{"ActionWithoutType", &read_back<s::PostAction>, R"({"value":"x"})", "error: missing field `type`"},
        ReaderCase{"PositionalCommand", &read_back<s::PostAction>, R"(["command","echo done"])",
                   R"({"type":"command","value":"echo done"})"},
        ReaderCase{"QueueWithoutRunning", &read_back<s::Queue>,
                   R"({"id":"q","name":"Q","maxConcurrent":2,"speedLimit":0,"position":1,"builtin":false,"schedule":{}})",
                   "error: missing field `running`"},
        ReaderCase{"QueueOfSevenValues", &read_back<s::Queue>, R"(["q","Q",2,0,1,false,{}])",
                   "error: invalid length 7, expected struct Queue with 8 elements"},
        ReaderCase{"QueueConcurrencyFraction", &read_back<s::Queue>,
                   R"({"id":"q","name":"Q","maxConcurrent":2.5,"speedLimit":0,"position":1,"builtin":false,)"
                   R"("schedule":{},"running":false})",
                   "error: invalid type"},
        ReaderCase{"QueueOfEightValues", &read_back<s::Queue>, R"(["q","Q",2,0,1,false,{},true])",
                   R"({"id":"q","name":"Q","maxConcurrent":2,"speedLimit":0,"position":1,"builtin":false,)"
                   R"("schedule":{"enabled":false,"startTime":null,"stopTime":null,"days":[],"onceDate":null,)"
                   R"("retryFailed":false,"onComplete":{"type":"none"},"wake":false},"running":true})"},
        ReaderCase{"CategoryWithoutSaveDir", &read_back<s::Category>,
                   R"({"id":"c","name":"C","icon":"cat-custom","extensions":["iso"],"builtin":false,"position":100})",
                   R"({"id":"c","name":"C","icon":"cat-custom","extensions":["iso"],"saveDir":null,"builtin":false,)"
                   R"("position":100})"},
        ReaderCase{"CategoryOfFourValues", &read_back<s::Category>, R"(["c","C","cat-custom",[]])",
                   "error: invalid length 4, expected struct Category with 7 elements"},
        ReaderCase{"CategoryWithoutIcon", &read_back<s::Category>,
                   R"({"id":"c","name":"C","extensions":[],"builtin":false,"position":100})",
                   "error: missing field `icon`"},
        ReaderCase{"QueueModeWithoutId", &read_back<StartMode>, R"({"type":"queue"})",
                   "error: missing field `queueId`"},
        ReaderCase{"PositionalQueueMode", &read_back<StartMode>, R"(["queue","q1"])",
                   R"({"type":"queue","queueId":"q1"})"},
        ReaderCase{"NowWithNullQueueId", &read_back<StartMode>, R"({"type":"now","queueId":null})", R"({"type":"now"})"},
        ReaderCase{"LaterWithAQueueId", &read_back<StartMode>, R"({"type":"later","queueId":"q1"})",
                   "error: invalid type"},
        ReaderCase{"ModeAsOneKeyObject", &read_back<StartMode>, R"({"type":{"later":null}})", R"({"type":"later"})"},
        ReaderCase{"UnknownMode", &read_back<StartMode>, R"({"type":"soon"})",
                   "error: unknown variant `soon`, expected one of `now`, `later`, `queue`"}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// Covers the three states of the fraction: unset leaves the key out, while NaN and infinity keep
// the key with null. The unset size, etaSecs and detail behave differently, since they are written
// as null.
TEST(ProgressRecord, WritesNoFractionKeyWithoutOneAndNullForANonFiniteOne) {
  JobProgress p;
  p.id = "a";
  // The comparison covers the whole text, so a fraction key appearing here in any form would fail.
  // A failed write turns into an empty string and fails too.
  EXPECT_EQ(json::write_text(p).value_or(""),
            R"({"id":"a","status":"connecting","downloaded":0,"size":null,"speed":0,"etaSecs":null,"connections":0,)"
            R"("detail":null})");
  // JSON has no notation for NaN or infinity, so writing either one as a number would give text
  // that a parser refuses.
  for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    // The same record is reused and only the fraction changes, so the remaining keys stay as in
    // the text above.
    p.fraction = odd;
    auto text = json::write_text(p).value_or("");
    // Matching the end of the text also pins the key's place: fraction comes last, after detail. A
    // failed write leaves an empty text, which cannot end this way.
    EXPECT_TRUE(text.ends_with(R"("detail":null,"fraction":null})")) << text;
  }
}

}  // namespace
}  // namespace nuvex::app::records
