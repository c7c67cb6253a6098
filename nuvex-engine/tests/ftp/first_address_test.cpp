/*
 * Runs `first_address` against a fake resolver and checks its three outcomes: an address, a fetch
 * failure or a stop. The first two tests get their answer at once. The time-out and stop tests
 * hold the resolver back, run the lookup on a second thread and steer it through a manual clock or
 * a stop source, so no real five seconds pass.
 */
#include <gtest/gtest.h>

#include <future>

#include "nuvex-engine/ftp/first_address.hpp"
#include "support/fake_resolver.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::EngineError;
using records::RetryClass;
using test::FakeResolver;

// Fixes host, port and a time-out of 5 s for all tests; the expected messages and the 4999 ms step
// below depend on these values.
AddressLookup lookup(std::shared_ptr<FakeResolver> resolver, const concurrency::Clock& clock = concurrency::steady_clock(),
                     std::stop_token stop = {}) {
  return first_address(std::move(resolver), "files.example", 21, std::chrono::seconds(5), std::move(stop), clock);
}

TEST(FirstAddress, TakesTheFirstAddressOfTheAnswer) {
  auto resolver = std::make_shared<FakeResolver>(std::vector<std::string>{"127.0.0.2", "127.0.0.1"});
  const auto found = lookup(resolver);
  ASSERT_TRUE(std::holds_alternative<FirstAddress>(found));
  EXPECT_EQ(std::get<FirstAddress>(found).address, "127.0.0.2");
  // Host and port are asked for together, and just once.
  EXPECT_EQ(resolver->asked(), std::vector<std::string>{"files.example:21"});
}

TEST(FirstAddress, AnEmptyAnswerIsPermanentAndAResolverErrorTransient) {
  struct Row {
    FakeResolver::Answer answer;
    EngineError error;
    RetryClass retry_class;
  } rows[] = {
      {std::vector<std::string>{}, EngineError::network("files.example has no address"), RetryClass::Permanent},
      {std::unexpected(std::string("Temporary failure in name resolution")),
       EngineError::network("cannot resolve files.example: Temporary failure in name resolution"), RetryClass::MayMend},
  };
  for (const auto& row : rows) {
    // Names the row in a failure message, as both rows run through the same checks.
    SCOPED_TRACE(::testing::PrintToString(row.error));
    const auto found = lookup(std::make_shared<FakeResolver>(row.answer));
    ASSERT_TRUE(std::holds_alternative<segmented::FetchFailure>(found));
    EXPECT_EQ(std::get<segmented::FetchFailure>(found).error, row.error);
    EXPECT_EQ(std::get<segmented::FetchFailure>(found).retry_class, row.retry_class);
  }
}

TEST(FirstAddress, AResolverSlowerThanTheTimeOutGivesTimeout) {
  concurrency::ManualClock clock;
  auto resolver = std::make_shared<FakeResolver>(std::vector<std::string>{"127.0.0.1"}, /*held=*/true);
  auto pending = std::async(std::launch::async, [&] { return lookup(resolver, clock); });
  // Waits until the lookup is blocked on the clock. Time moved on before that might not count
  // towards its time-out, and the test could then hang.
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::milliseconds(4999));
  // At 4999 ms of 5000 the lookup must still be waiting; the next millisecond reaches the limit
  // exactly.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  clock.advance(std::chrono::milliseconds(1));
  const auto found = pending.get();
  // Released only after the result is in, which proves that the lookup did not need the resolver's
  // answer to return.
  resolver->release();
  ASSERT_TRUE(std::holds_alternative<segmented::FetchFailure>(found));
  EXPECT_EQ(std::get<segmented::FetchFailure>(found).error, EngineError::timeout());
  EXPECT_EQ(std::get<segmented::FetchFailure>(found).retry_class, RetryClass::MayMend);
}

TEST(FirstAddress, AStopEndsTheWaitForASlowResolver) {
  concurrency::ManualClock clock;
  auto resolver = std::make_shared<FakeResolver>(std::vector<std::string>{"127.0.0.1"}, /*held=*/true);
  std::stop_source stop;
  auto pending = std::async(std::launch::async, [&] { return lookup(resolver, clock, stop.get_token()); });
  ASSERT_TRUE(clock.wait_blocked(1));
  // The clock is never advanced here, so the stop alone must end the wait, and the result is
  // Stopped rather than a timeout failure.
  stop.request_stop();
  EXPECT_TRUE(std::holds_alternative<segmented::Stopped>(pending.get()));
  resolver->release();
}

}  // namespace
}  // namespace nuvex::engine::ftp
