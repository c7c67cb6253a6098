#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

#include "nuvex-engine/segmented/detail/server_limit_rule.hpp"

namespace nuvex::engine::segmented::detail {
namespace {

using namespace std::chrono_literals;
using Duration = concurrency::Clock::duration;
using TimePoint = concurrency::Clock::time_point;
using Kind = LimitJudgement::Kind;

// A refusal, then the connections the supervisor sees at each scheduling step after it (answers
// arriving, other refused workers leaving), until the refusal is judged.
struct RefusalCase {
  const char* name;
  std::uint64_t effective;
  std::vector<ConnectionCounts> seen;
  LimitJudgement expected;
  std::size_t judged_at;  // the step (from 1) that gave the judgement
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ServerLimitRule : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ServerLimitRule, JudgesTheRefusalOnceTheBatchIsAnswered) {
  const RefusalCase& c = GetParam();
  for (std::size_t step = 1; step <= c.seen.size(); ++step) {
    const LimitJudgement judged = judge_refusal(c.seen[step - 1], c.effective);
    if (judged.kind == Kind::Await) continue;
    EXPECT_EQ(judged, c.expected);
    EXPECT_EQ(step, c.judged_at);
    return;
  }
  ADD_FAILURE() << "still awaiting answers after the last step";
}

const RefusalCase kRefusals[] = {
    // nginx refusing the fourth connection at once, before the second and third have read their heads.
    {"ThreeAllowedRefusalBeforeTheOtherAnswers", 4, {{1, 2}, {2, 1}, {3, 0}}, {Kind::Learn, 3}, 3},
    {"ThreeAllowedRefusalAfterTheOtherAnswers", 4, {{3, 0}}, {Kind::Learn, 3}, 1},
    {"OneConnectionOpen", 4, {{1, 0}}, {Kind::Learn, 1}, 1},
    // Near the end of a download: a refusal comes with three open, and one of them runs out of
    // work and leaves before the last request out is answered.
    {"AConnectionThatLeavesBeforeTheJudgementStillCounts", 8, {{3, 1, 3}, {2, 0, 3}}, {Kind::Learn, 3}, 2},
    {"AConnectionOpenedAfterTheRefusalCounts", 8, {{2, 1, 2}, {2, 0, 3}}, {Kind::Learn, 3}, 2},
    {"OneAllowedTheOtherRequestsRefusedToo", 4, {{1, 2}, {1, 1}, {1, 0}}, {Kind::Learn, 1}, 3},
    {"NoConnectionOpenCountsAsOne", 4, {{0, 0}}, {Kind::Learn, 1}, 1},
    {"TheWantedConnectionsOpenKeepTheLimit", 4, {{4, 0}}, {Kind::Keep, 0}, 1},
    {"OneWantedAndOneOpenKeepsTheLimit", 1, {{1, 0}}, {Kind::Keep, 0}, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, ServerLimitRule, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The upward probe after a refusal, in virtual time: unchanged by when the refusal is judged.
struct ProbeCase {
  const char* name;
  Duration interval;
  std::optional<std::chrono::milliseconds> retry_after;
  std::optional<Duration> next_probe_in;  // none: the clock's last instant
  Duration interval_after;
};
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ProbeAfterRefusal : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeAfterRefusal, PutsTheNextProbeOut) {
  const ProbeCase& c = GetParam();
  const TimePoint now{std::chrono::hours(1)};
  const ProbePlan plan = probe_after_refusal(now, c.interval, c.retry_after);
  EXPECT_EQ(plan.next_probe, c.next_probe_in ? now + *c.next_probe_in : TimePoint::max());
  EXPECT_EQ(plan.interval, c.interval_after);
}

const ProbeCase kProbes[] = {
    {"FirstRefusalProbesAfterTwentySeconds", 20s, std::nullopt, 20s, 40s},
    {"IntervalDoublesUpToFiveMinutes", 160s, std::nullopt, 160s, 300s},
    {"IntervalStaysAtFiveMinutes", 300s, std::nullopt, 300s, 300s},
    {"ShortRetryAfterStillWaitsFiveMinutes", 20s, 5s, 300s, 300s},
    {"ZeroRetryAfterStillWaitsFiveMinutes", 20s, 0s, 300s, 300s},
    {"LongRetryAfterIsWaitedOut", 20s, 600s, 600s, 300s},
    {"HugeRetryAfterSaturates", 20s, std::chrono::milliseconds::max(), std::nullopt, 300s},
};
INSTANTIATE_TEST_SUITE_P(Cases, ProbeAfterRefusal, ::testing::ValuesIn(kProbes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::segmented::detail
