/*
 * Checks when a failed fetch may be tried again and how long to wait before the next try. Two
 * tables drive parameterised suites, and the name in each row becomes part of the test's name, so
 * names must be unique within a table and hold only letters, digits and underscores. The waiting
 * tests build their back-offs on a source that returns 0.0 every time, which keeps the expected
 * delays repeatable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <ostream>

#include "nuvex-engine/transfer/retry_rule.hpp"

namespace nuvex::engine::transfer {
namespace {

using http::FetchError;
using records::RetryClass;
using records::EngineError;

// `retries` counts against `limit`: 2 of 3 leaves one more try, while 3 of 3 leaves none.
struct RetryCase {
  const char* name;
  FetchError failure;
  std::uint32_t retries;
  std::uint32_t limit;
  bool retried;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }

// The default class permits a retry, so a row that omits it is decided by its error or its counts
// alone. No Retry-After is set.
FetchError failed(EngineError error, RetryClass retry_class = RetryClass::MayMend) {
  return FetchError{std::move(error), std::nullopt, retry_class};
}

// Error and class must both permit the retry: a 404 is refused even as MayMend, and a 500 is
// refused once it is Permanent. Throttled does not rescue a 403 either. 499, 500, 599 and 600 mark
// both edges of the 5xx range.
const RetryCase kRetryCases[] = {
    {"NetworkFailure", failed(EngineError::network("reset"), RetryClass::Transport), 0, 3, true},
    {"Timeout", failed(EngineError::timeout()), 2, 3, true},
    {"RequestTimeout408", failed(EngineError::http(408)), 0, 3, true},
    {"TooEarly425", failed(EngineError::http(425)), 0, 3, true},
    {"TooManyRequests429", failed(EngineError::http(429), RetryClass::Throttled), 0, 3, true},
    {"ServerError500", failed(EngineError::http(500)), 0, 3, true},
    {"Unavailable503", failed(EngineError::http(503), RetryClass::Throttled), 0, 3, true},
    {"Last5xx599", failed(EngineError::http(599)), 0, 3, true},
    {"NotFound404", failed(EngineError::http(404), RetryClass::Permanent), 0, 3, false},
    {"NotFoundOfAnotherClass", failed(EngineError::http(404)), 0, 3, false},
    {"Forbidden403", failed(EngineError::http(403), RetryClass::Throttled), 0, 3, false},
    {"Status600", failed(EngineError::http(600)), 0, 3, false},
    {"Status499", failed(EngineError::http(499)), 0, 3, false},
    {"PermanentNetworkFailure", failed(EngineError::network("too many redirects"), RetryClass::Permanent), 0, 3,
     false},
    {"PermanentServerError", failed(EngineError::http(500), RetryClass::Permanent), 0, 3, false},
    {"ValidatorMismatch", failed(EngineError::validator_mismatch()), 0, 3, false},
    {"WebPage", failed(EngineError::web_page()), 0, 3, false},
    {"RetriesSpent", failed(EngineError::http(503)), 3, 3, false},
    {"LimitZero", failed(EngineError::timeout()), 0, 0, false},
};

class MayRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(MayRetry, FollowsTheRule) {
  const RetryCase& c = GetParam();
  EXPECT_EQ(may_retry(c.failure, c.retries, c.limit), c.retried);
}

INSTANTIATE_TEST_SUITE_P(Cases, MayRetry, ::testing::ValuesIn(kRetryCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DelayCase {
  const char* name;
  std::uint64_t retry_after;
  std::chrono::seconds waited;
};
void PrintTo(const DelayCase& c, std::ostream* out) { *out << c.name; }

// The cap is tested on both sides: 3600 passes unchanged and 3601 comes back as 3600.
const DelayCase kDelayCases[] = {
    {"Zero", 0, std::chrono::seconds(0)},
    {"TwoSeconds", 2, std::chrono::seconds(2)},
    {"TwoMinutesUncapped", 120, std::chrono::seconds(120)},
    {"OneHour", 3600, std::chrono::seconds(3600)},
    {"JustAboveOneHour", 3601, std::chrono::seconds(3600)},
    {"Years", 100'000'000, std::chrono::seconds(3600)},
    // Would overflow the nanosecond count if converted before the cap.
    {"LargestValue", std::numeric_limits<std::uint64_t>::max(), std::chrono::seconds(3600)},
};

class ServerWait : public ::testing::TestWithParam<DelayCase> {};

TEST_P(ServerWait, IsTheRetryAfterCappedAtOneHourAndLeavesTheBackOffAlone) {
  const DelayCase& c = GetParam();
  core::RetryBackoff backoff([] { return 0.0; });
  const FetchError failure{EngineError::http(503), c.retry_after, RetryClass::Throttled};
  EXPECT_EQ(retry_delay(failure, backoff), c.waited);
  // A wait named by the server uses up no back-off step, so a later failure without one still
  // starts from the first delay.
  EXPECT_EQ(backoff.attempt(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerWait, ::testing::ValuesIn(kDelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RetryDelay, WithoutRetryAfterIsTheNextBackOffDelay) {
  core::RetryBackoff backoff([] { return 0.0; });
  // A twin with the same source yields the same sequence, so the loop compares against real
  // back-off values without writing them down. The results match only if each call to retry_delay
  // takes exactly one step, which the final count of 3 confirms.
  core::RetryBackoff same([] { return 0.0; });
  const FetchError failure{EngineError::timeout(), std::nullopt, RetryClass::MayMend};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(retry_delay(failure, backoff), same.next_delay());
  EXPECT_EQ(backoff.attempt(), 3u);
}

}  // namespace
}  // namespace nuvex::engine::transfer
