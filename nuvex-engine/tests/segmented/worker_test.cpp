/*
 * Checks `segment_worker` from its claim of a segment to its outcome, against scripted answers and
 * a manual clock. A test shapes the shared transfer, the table or the hub's script before it
 * starts a worker, then compares the outcome with the emitted events, the logged requests and the
 * table's state. Where the worker has to wait, the test moves the clock through `drive` or by
 * hand; where `get` is called without that, the worker must finish with no time passing. Once the
 * script is used up the hub serves what is asked, so a worker that retries can still complete the
 * file.
 */
#include <gtest/gtest.h>

#include <limits>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/segmented/worker/worker.hpp"
#include "nuvex-engine/tests/segmented/support/fake_range_source.hpp"
#include "nuvex-engine/tests/segmented/support/transfer_fixture.hpp"
#include "nuvex-engine/tests/segmented/support/writer_fixture.hpp"

namespace nuvex::engine::segmented {
namespace {

using namespace std::chrono_literals;
using records::EngineError;
using testing::failure;
using testing::unavailable;
using testing::OpenRequest;
using testing::ScriptedOpen;
using testing::Step;
using testing::TransferFixture;
// The open delay stays zero, so the failure arrives without a wait on the clock. Any clock wait
// seen after it belongs to the worker's own retry.
ScriptedOpen failing_worker_open(FetchFailure f) {
  ScriptedOpen open;
  open.failure = std::move(f);
  return open;
}

TEST(SegmentWorker, RetiresOnlyWhileMoreWorkersLiveThanWanted) {
  TransferFixture fx;
  // Worker 0 sees 4 live against 2 wanted and retires, leaving 3; worker 1 retires too, leaving 2.
  // Worker 2 finds 2 against 2, stays, fetches the whole file and leaves `live` at 1.
  fx.transfer->live = 4;  // the three started here among them
  fx.transfer->wanted = 2;
  std::vector<std::string> outcomes;
  for (WorkerId id = 0; id < 3; ++id) {
    // Each worker is awaited before the next one starts, which fixes the order in which they see
    // `live`. Running them together would make the list of outcomes depend on timing.
    auto w = fx.start_worker(id, false, std::nullopt, true);
    outcomes.emplace_back(outcome_name(w.get()));
  }
  EXPECT_EQ(outcomes, (std::vector<std::string>{"Retired", "Retired", "NoWork"}));
  EXPECT_EQ(fx.transfer->live.load(), 1u) << "each worker lowers live exactly once";
  EXPECT_TRUE(fx.job->events_of<core::job_event::SegmentClaimed>().empty()) << "an idle claim is not announced";
  EXPECT_TRUE(fx.table->is_complete());
  EXPECT_TRUE(fx.file_matches(0, 1 * MiB));
}

TEST(SegmentWorker, StopWhileWaitingForAHostSlotLowersLiveOnce) {
  TransferFixture fx(TransferFixture::Options().limit(1));
  // Takes the host's single slot for the rest of the test, so the worker has to queue. That no
  // stream is opened at the end shows that the slot comes before the open.
  auto held = fx.hosts->acquire("127.0.0.1", {});
  ASSERT_TRUE(held);
  auto w = fx.start_worker(0);
  // The stop must find the worker already queued; sent earlier, it could end the worker before it
  // ever waited for a slot.
  ASSERT_TRUE(testing::eventually([&] { return fx.hosts->waiting() == 1; }));
  fx.transfer->stop.request_stop(core::StopReason::Pause);
  EXPECT_EQ(outcome_name(w.get()), "Stopped");
  EXPECT_EQ(fx.transfer->live.load(), 0u);
  EXPECT_EQ(fx.hub->open_count(), 0u);
}

struct RetryLimitCase {
  std::uint32_t limit;
  std::size_t retries;  // Retrying events before the worker gives up
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// by name instead of as raw bytes.
void PrintTo(const RetryLimitCase& c, std::ostream* os) { *os << "limit" << c.limit; }

class WorkerRetryLimit : public ::testing::TestWithParam<RetryLimitCase> {};

TEST_P(WorkerRetryLimit, GivesUpAfterTheLimitOfFailuresWithoutProgress) {
  TransferFixture fx;
  fx.transfer->max_retries = GetParam().limit;
  const auto error = EngineError::network("connection reset");
  // The responder is asked before the queue and fails every open, so no attempt ever brings a byte
  // and each failure counts towards the limit.
  fx.hub->set_responder([&](const OpenRequest&) { return failing_worker_open(failure(RetryClass::MayMend, error)); });
  auto w = fx.start_worker(0);
  // A step of 30 s is the longest back-off accepted below, so one advance is enough to end any
  // single retry wait.
  const WorkerOutcome outcome = fx.drive(w, 30s);
  ASSERT_TRUE(std::holds_alternative<worker_outcome::GaveUp>(outcome)) << outcome_name(outcome);
  EXPECT_EQ(std::get<worker_outcome::GaveUp>(outcome).error, error);
  const auto retries = fx.job->events_of<core::job_event::Retrying>();
  ASSERT_EQ(retries.size(), GetParam().retries);
  for (std::size_t i = 0; i < retries.size(); ++i) {
    EXPECT_EQ(retries[i].attempt, i + 1);
    EXPECT_EQ(retries[i].message, records::short_text(error));
    EXPECT_GT(retries[i].delay, 0ns) << "back-off without progress";
    EXPECT_LE(retries[i].delay, 30s);
  }
  // The first open is not a retry. With limit 1 it fails and is announced as attempt 1, the second
  // open fails as well, and the worker gives up after two opens.
  EXPECT_EQ(fx.hub->open_count(), GetParam().retries + 1);
  // Giving up both releases the segment and marks it. A stop or a failure that ends the worker
  // releases it without the mark, as other tests here check.
  const auto segment = fx.table->segments().at(0);
  EXPECT_TRUE(segment.gave_up);
  EXPECT_FALSE(segment.owner);
}

// Limit 0 is the edge: the first failure already ends the worker, with one open and no Retrying
// event.
constexpr RetryLimitCase kRetryLimits[] = {{0, 0}, {1, 1}, {10, 10}};
INSTANTIATE_TEST_SUITE_P(Limits, WorkerRetryLimit, ::testing::ValuesIn(kRetryLimits));

// A 503 with a Retry-After: waited out (at most 60 s) when no other connection is open, else the
// worker leaves with the full value for the supervisor.
struct BusyCase {
  const char* name;
  std::chrono::milliseconds retry_after;
  // Starting value of the transfer's count of active connections. It stands in for other workers,
  // none of which really runs.
  std::uint64_t others_active;
  // Expects the ConnectionLimited outcome instead of a wait and a second open.
  bool limited;
  // Delay expected in the Retrying event; not looked at when `limited` is set.
  std::chrono::nanoseconds wait;
};
void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class WorkerServerBusy : public ::testing::TestWithParam<BusyCase> {};

TEST_P(WorkerServerBusy, RetryAfterIsCappedOrHandedToTheSupervisor) {
  const BusyCase& c = GetParam();
  TransferFixture fx;
  fx.transfer->active = c.others_active;
  fx.hub->script(failing_worker_open(failure(RetryClass::Throttled, EngineError::http(503), c.retry_after)));
  auto w = fx.start_worker(0);
  if (c.limited) {
    const auto outcome = w.get();
    ASSERT_TRUE(std::holds_alternative<worker_outcome::ConnectionLimited>(outcome)) << outcome_name(outcome);
    EXPECT_EQ(std::get<worker_outcome::ConnectionLimited>(outcome).retry_after, c.retry_after);
    EXPECT_TRUE(fx.job->events_of<core::job_event::Retrying>().empty());
    EXPECT_FALSE(fx.table->segments().at(0).owner) << "the claim is given back";
  } else {
    // Once a thread is blocked on the clock the worker is inside its retry wait, so the event and
    // the `retrying` mark can be read without a race.
    ASSERT_TRUE(fx.clock.wait_blocked(1));
    const auto retries = fx.job->events_of<core::job_event::Retrying>();
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_EQ(retries[0].delay, c.wait);
    EXPECT_TRUE(fx.table->segments().at(0).retrying);
    // Stops one millisecond short of the expected delay: for a wait of 60 s the clock moves 59.999
    // s and there must still be one open. The last millisecond then releases the second, which
    // serves the file.
    fx.clock.advance(c.wait - 1ms);
    EXPECT_TRUE(fx.clock.wait_blocked(1));
    EXPECT_EQ(fx.hub->open_count(), 1u);
    fx.clock.advance(1ms);
    EXPECT_EQ(outcome_name(w.get()), "NoWork");
    EXPECT_EQ(fx.hub->open_count(), 2u);
    EXPECT_TRUE(fx.table->is_complete());
  }
  // Holds for both branches: a throttled answer marks the server as busy whether the worker waits
  // or leaves, and its own connection is no longer counted as active afterwards.
  EXPECT_TRUE(fx.transfer->server_busy.load());
  EXPECT_EQ(fx.transfer->active.load(), c.others_active);
}

// Alone, 120 s is cut to 60 s while 5 s is kept; beside another connection the full 120 s goes out
// with the outcome. The largest millisecond value would overflow as nanoseconds, so the cap has to
// be applied before any such conversion.
constexpr BusyCase kBusyCases[] = {
    {"alone120s", 120s, 0, false, 60s},
    {"alone5s", 5s, 0, false, 5s},
    {"alongside120s", 120s, 1, true, 0s},
    {"aloneHuge", std::chrono::milliseconds::max(), 0, false, 60s},
};
INSTANTIATE_TEST_SUITE_P(Cases, WorkerServerBusy, ::testing::ValuesIn(kBusyCases));

// The first request is bounded by the fixture's initial size of 4 MiB. After the 429 the next one
// asks for everything up to the end of the 10 MiB file.
TEST(SegmentWorker, BusyServerEndsBoundedRequests) {
  TransferFixture fx(TransferFixture::Options().size(10 * MiB));
  fx.hub->script(failing_worker_open(failure(RetryClass::MayMend, EngineError::http(429), 1s)));
  auto w = fx.start_worker(0);
  EXPECT_EQ(outcome_name(fx.drive(w, 1s)), "NoWork");
  const auto requests = fx.hub->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].end, std::optional<std::uint64_t>(4 * MiB));
  EXPECT_EQ(requests[1].end, std::optional<std::uint64_t>(10 * MiB)) << "no longer bounded once busy";
}

// Connection failures without a byte: from the second on, a worker leaves when another
// connection is open, else it keeps retrying with back-off.
TEST(SegmentWorker, RepeatedConnectionFailuresMeanALimitOnlyWhileOthersAreOpen) {
  for (const std::uint64_t others : {1u, 0u}) {
    SCOPED_TRACE(others);
    TransferFixture fx;
    fx.transfer->active = others;
    // Two refusals are queued. Beside another connection the first gives one Retrying event and
    // the second ends the worker, with no retry time to hand on. Alone, both are retried and the
    // third open serves the file.
    for (int i = 0; i < 2; ++i) {
      fx.hub->script(failing_worker_open(failure(RetryClass::Transport, EngineError::network("refused"))));
    }
    auto w = fx.start_worker(0);
    const auto outcome = fx.drive(w, 30s);
    if (others == 1) {
      ASSERT_TRUE(std::holds_alternative<worker_outcome::ConnectionLimited>(outcome)) << outcome_name(outcome);
      EXPECT_EQ(std::get<worker_outcome::ConnectionLimited>(outcome).retry_after, std::nullopt);
      EXPECT_EQ(fx.job->events_of<core::job_event::Retrying>().size(), 1u);
    } else {
      EXPECT_EQ(outcome_name(outcome), "NoWork");
      const auto retries = fx.job->events_of<core::job_event::Retrying>();
      ASSERT_EQ(retries.size(), 2u);
      EXPECT_GT(retries[1].delay, 0ns);
      EXPECT_TRUE(fx.table->is_complete());
    }
  }
}

struct FailureCase {
  const char* name;
  RetryClass retry_class;
  EngineError error;
  // Name of the expected outcome. NoWork covers both a worker that retried and finished the file
  // and one that left the segment unfetched because its source was unavailable.
  const char* outcome;
  bool source_unavailable = false;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class WorkerFailureClass : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WorkerFailureClass, FirstFailureIsRetriedOrEndsTheWorker) {
  const FailureCase& c = GetParam();
  TransferFixture fx;
  FetchFailure f = failure(c.retry_class, c.error);
  f.source_unavailable = c.source_unavailable;
  fx.hub->script(failing_worker_open(std::move(f)));
  auto w = fx.start_worker(0);
  const auto outcome = fx.drive(w, 30s);
  EXPECT_EQ(outcome_name(outcome), c.outcome);
  // A Failed outcome has to carry the scripted error itself, not a replacement made up by the
  // worker.
  if (const auto* failed = std::get_if<worker_outcome::Failed>(&outcome)) {
    EXPECT_EQ(failed->error, c.error);
  }
  // Whatever the outcome, the segment must be left without an owner and without the mark for
  // giving up, so that another worker can still claim it.
  EXPECT_FALSE(fx.table->segments().at(0).owner);
  EXPECT_FALSE(fx.table->segments().at(0).gave_up);
}

// Retry class and error decide together: a 404 ends the worker as a Transport failure but is
// retried as MayMend, and a 408 is retried even as Transport. An unavailable source overrides the
// class, so the last row gives NoWork although its failure is Permanent.
const FailureCase kFailureCases[] = {
    {"ConnectionFailure404", RetryClass::Transport, EngineError::http(404), "Failed"},
    {"ConnectionLimit403", RetryClass::Throttled, EngineError::http(403), "Failed"},
    {"ConnectionFailure408", RetryClass::Transport, EngineError::http(408), "NoWork"},
    {"ConnectionFailureTimeout", RetryClass::Transport, EngineError::timeout(), "NoWork"},
    {"Transient404", RetryClass::MayMend, EngineError::http(404), "NoWork"},
    {"Fatal", RetryClass::Permanent, EngineError::auth_required(), "Failed"},
    {"Unavailable", RetryClass::MayMend, EngineError::network("relay off"), "NoWork", true},
    {"UnavailableOverPermanent", RetryClass::Permanent, EngineError::network("relay off"), "NoWork", true},
};
INSTANTIATE_TEST_SUITE_P(Cases, WorkerFailureClass, ::testing::ValuesIn(kFailureCases));

TEST(SegmentWorker, UnavailableSourceGivesTheSegmentBackUnfetched) {
  TransferFixture fx;
  fx.hub->script(failing_worker_open(unavailable(EngineError::network("relay off"))));
  auto w = fx.start_worker(0);
  EXPECT_EQ(outcome_name(w.get()), "NoWork");
  // One open and an incomplete table tell this NoWork apart from that of a worker that retried and
  // finished.
  EXPECT_EQ(fx.hub->open_count(), 1u);
  EXPECT_FALSE(fx.table->is_complete());
  EXPECT_FALSE(fx.table->segments().at(0).owner);
}

// Each bounded request asks for about two seconds of data at the rate the previous one measured,
// within the initial and the largest request size.
TEST(SegmentWorker, RequestSizesFollowTheMeasuredRate) {
  // 4 MiB in 1 s is 4 MiB/s, so two seconds ask for 8 MiB. Those take 0.5 s, and the 32 MiB that
  // follow from 16 MiB/s are cut to the largest size, 16 MiB. At 1 MiB/s the 2 MiB are raised to
  // the initial 4 MiB, and 4 MiB/s gives 8 MiB again.
  const std::uint64_t sizes[] = {4 * MiB, 8 * MiB, 16 * MiB, 4 * MiB, 8 * MiB};
  const std::chrono::milliseconds delays[] = {1000ms, 500ms, 16000ms, 1000ms, 0ms};  // 4, 16, 1, 4 MiB/s
  std::uint64_t total = 0;
  for (auto s : sizes) total += s;
  // The file is exactly as long as the sizes together, 40 MiB, so the last request keeps its full
  // size instead of being cut at the end of the file.
  TransferFixture fx(TransferFixture::Options().size(total).blocks(1 << 20));
  std::size_t n = 0;
  fx.hub->set_responder([&](const OpenRequest&) {
    ScriptedOpen open;
    // The delay is played before the range is served, so it becomes the time the request is
    // measured by. The longest, 16 s, stays below the fixture's stall timeout of 30 s.
    if (n < std::size(delays) && delays[n] > 0ms) open.steps.push_back(Step::wait(delays[n]));
    ++n;
    return std::optional<ScriptedOpen>(std::move(open));
  });
  auto w = fx.start_worker(0);
  // Every delay above zero is a multiple of 100 ms, so the clock lands exactly on its end. A
  // coarser step could overshoot and lower the measured rate, and with it the next request size.
  EXPECT_EQ(outcome_name(fx.drive(w, 100ms)), "NoWork");
  const auto requests = fx.hub->requests();
  ASSERT_EQ(requests.size(), std::size(sizes));
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].start, at) << i;
    EXPECT_EQ(requests[i].end, std::optional<std::uint64_t>(at + sizes[i])) << i;
    at += sizes[i];
  }
  EXPECT_TRUE(fx.file_matches(0, total));
}

// Beside other workers, a request that would reach into the last min_split bytes of a segment
// that can still be split asks for the first half of what is left, so a split takes the rest
// without cutting into bytes already asked for; a rest too short to split is asked for whole. A
// worker alone is never split and keeps its request size.
TEST(SegmentWorker, BesideOtherWorkersASplittableTailIsAskedForByHalves) {
  struct Case {
    std::uint64_t wanted;
    std::vector<std::uint64_t> ends;
  };
  // With two workers wanted, the request from 8 MiB would reach past 9 MiB, into the last MiB, so
  // it asks for half of the remaining 2 MiB and ends at 9 MiB. The final MiB is too short to split
  // and is asked for whole. With one wanted, the request from 8 MiB runs straight to 10 MiB.
  const Case cases[] = {{2, {4 * MiB, 8 * MiB, 9 * MiB, 10 * MiB}}, {1, {4 * MiB, 8 * MiB, 10 * MiB}}};
  for (const Case& c : cases) {
    TransferFixture fx(TransferFixture::Options().size(10 * MiB).split(MiB));
    fx.transfer->wanted = c.wanted;
    auto w = fx.start_worker(0);
    EXPECT_EQ(outcome_name(w.get()), "NoWork");
    std::vector<std::uint64_t> ends;
    // A request without an end is recorded as 0, which matches none of the expected ends and so
    // fails the comparison.
    for (const auto& request : fx.hub->requests()) ends.push_back(request.end.value_or(0));
    EXPECT_EQ(ends, c.ends) << "wanted " << c.wanted;
    EXPECT_TRUE(fx.file_matches(0, 10 * MiB));
  }
}

// After a range that ended exactly at its requested end, a piecewise source is read on for at
// most 500 ms; a source that is not piecewise is left at once.
TEST(SegmentWorker, DrainsTheResponseEndForHalfASecondAfterAnExactEnd) {
  TransferFixture fx;
  ScriptedOpen open;
  // The data step is the whole file, so the hang begins right after the last requested byte. All
  // that is left to wait for is the end of the response.
  open.steps = {Step::data(1 * MiB), Step::hang()};
  open.serve_rest = false;
  fx.hub->script(open);
  auto w = fx.start_worker(0);
  ASSERT_TRUE(fx.clock.wait_blocked(1));
  // The segment already counts as done while the worker is still reading on, so draining does not
  // hold back completion.
  EXPECT_TRUE(fx.table->is_complete());
  fx.clock.advance(499ms);
  EXPECT_TRUE(fx.clock.wait_blocked(1)) << "still draining";
  EXPECT_EQ(w.wait_for(0ms), std::future_status::timeout);
  fx.clock.advance(1ms);
  EXPECT_EQ(outcome_name(w.get()), "NoWork");

  TransferFixture plain;
  // The same hanging answer is used, but this fixture's clock is never advanced. The worker can
  // only return if it does not wait for the end of the response.
  plain.hub->set_piecewise(false);
  plain.hub->script(open);
  auto p = plain.start_worker(0);
  EXPECT_EQ(outcome_name(p.get()), "NoWork");
  EXPECT_EQ(plain.hub->requests().at(0).end, std::optional<std::uint64_t>(1 * MiB));
}

TEST(SegmentWorker, EarlyEndIsRetriedAtOnceFromThePositionReached) {
  TransferFixture fx(TransferFixture::Options().size(2 * MiB));
  ScriptedOpen open;
  // The stream ends cleanly, without an error, but 300,000 bytes into the range. The worker has to
  // notice the shortfall itself and turn it into a failure.
  open.steps = {Step::data(300'000), Step::end()};
  open.serve_rest = false;
  fx.hub->script(open);
  auto w = fx.start_worker(0);
  EXPECT_EQ(outcome_name(w.get()), "NoWork");
  const auto requests = fx.hub->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].start, 300'000u);
  const auto retries = fx.job->events_of<core::job_event::Retrying>();
  ASSERT_EQ(retries.size(), 1u);
  EXPECT_EQ(retries[0].message,
            records::short_text(EngineError::network("connection closed before the requested range was complete")));
  EXPECT_EQ(retries[0].attempt, 1u);
  EXPECT_EQ(retries[0].delay, 0ns) << "progress came before the failure";
  EXPECT_EQ(fx.table->downloaded(), 2 * MiB);
  EXPECT_TRUE(fx.file_matches(0, 2 * MiB));
}

TEST(SegmentWorker, StallTimeOutIsRetried) {
  TransferFixture fx;
  // Equal to the step passed to `drive`, so the first advance after the worker starts waiting on
  // the hung stream reaches the deadline.
  fx.transfer->stall_timeout = 5s;
  ScriptedOpen open;
  open.steps = {Step::data(100'000), Step::hang()};
  open.serve_rest = false;
  fx.hub->script(open);
  auto w = fx.start_worker(0);
  EXPECT_EQ(outcome_name(fx.drive(w, 5s)), "NoWork");
  const auto retries = fx.job->events_of<core::job_event::Retrying>();
  ASSERT_EQ(retries.size(), 1u);
  EXPECT_EQ(retries[0].message, records::short_text(EngineError::timeout()));
  EXPECT_EQ(retries[0].attempt, 1u);
  EXPECT_EQ(retries[0].delay, 0ns) << "bytes came before the stall";
  EXPECT_EQ(fx.hub->requests().at(1).start, 100'000u);
  EXPECT_TRUE(fx.file_matches(0, 1 * MiB));
}

TEST(SegmentWorker, ServerWithoutResumingStartsOverFromZero) {
  TransferFixture fx(TransferFixture::Options().size(2 * MiB));
  // With resuming off, the 700,000 bytes received cannot be continued from. The worker warns, asks
  // again from 0 and takes those bytes out of the count, or the total would end above 2 MiB.
  fx.job->resumable = false;
  ScriptedOpen open;
  const auto error = EngineError::network("connection reset");
  open.steps = {Step::data(700'000), Step::fail(failure(RetryClass::MayMend, error))};
  open.serve_rest = false;
  fx.hub->script(open);
  auto w = fx.start_worker(0);
  EXPECT_EQ(outcome_name(w.get()), "NoWork");
  const auto notices = fx.job->events_of<core::job_event::Warning>();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, records::short_text(error) + " (server does not support resuming)");
  const auto requests = fx.hub->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].start, 0u);
  EXPECT_EQ(fx.table->downloaded(), 2 * MiB) << "counted again from zero";
  EXPECT_TRUE(fx.file_matches(0, 2 * MiB));
}

// The bytes of an attempt that a restart from zero throws away are no progress: a server that
// cuts every transfer short ends the worker at the retry limit.
TEST(SegmentWorker, ServerWithoutResumingThatCutsEveryTransferGivesUpAtTheLimit) {
  TransferFixture fx(TransferFixture::Options().size(2 * MiB));
  fx.job->resumable = false;
  fx.transfer->max_retries = 2;
  const auto error = EngineError::network("FTP data: transfer not confirmed: 426 aborted");
  fx.hub->set_responder([&](const OpenRequest&) {
    ScriptedOpen open;
    // Each attempt brings 300,000 bytes before it fails. If they counted as progress, the failures
    // would never add up to the limit; as they do not, the opens are the first try and two
    // retries.
    open.steps = {Step::data(300'000), Step::fail(failure(RetryClass::MayMend, error))};
    open.serve_rest = false;
    return std::optional<ScriptedOpen>(open);
  });
  auto w = fx.start_worker(0);
  const WorkerOutcome outcome = fx.drive(w, 30s);
  ASSERT_TRUE(std::holds_alternative<worker_outcome::GaveUp>(outcome)) << outcome_name(outcome);
  EXPECT_EQ(std::get<worker_outcome::GaveUp>(outcome).error, error);
  EXPECT_EQ(fx.job->events_of<core::job_event::Retrying>().size(), 2u);
  EXPECT_EQ(fx.hub->open_count(), 3u);
  for (const auto& request : fx.hub->requests()) EXPECT_EQ(request.start, 0u) << "every attempt starts over";
}

TEST(SegmentWorker, AddressChangeAsksAgainWithoutCountingAFailure) {
  TransferFixture fx;
  fx.transfer->max_retries = 0;  // any counted failure would end the worker
  ScriptedOpen open;
  open.steps = {Step::data(200'000), Step::wait(1s)};
  fx.hub->script(open);
  auto w = fx.start_worker(0);
  // The 200,000 bytes are in and the worker is waiting on the stream's delay. The address changes
  // during that wait, and only then does the clock release it; the other order could let the first
  // stream finish the file.
  ASSERT_TRUE(fx.clock.wait_blocked(1));
  fx.transfer->address_generation->fetch_add(1);
  fx.clock.advance(1s);
  EXPECT_EQ(outcome_name(w.get()), "NoWork");
  const auto requests = fx.hub->requests();
  // The first answer would have served the rest of its range, so a second request shows that the
  // worker left a working stream because of the address change.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].start, 200'000u);
  EXPECT_TRUE(fx.job->events_of<core::job_event::Retrying>().empty());
  EXPECT_TRUE(fx.file_matches(0, 1 * MiB));
}

TEST(SegmentWorker, StopDuringARetryWaitReleasesTheClaimWithoutTheGaveUpMark) {
  TransferFixture fx;
  fx.hub->script(failing_worker_open(failure(RetryClass::MayMend, EngineError::http(503), 30s)));
  auto w = fx.start_worker(0);
  ASSERT_TRUE(fx.clock.wait_blocked(1));
  EXPECT_TRUE(fx.table->segments().at(0).retrying);
  // The stop goes to the job, and the transfer's stop is a child of it. The clock is not advanced,
  // so nothing else can end the 30 s wait.
  fx.job_stop.request_stop(core::StopReason::Pause);
  EXPECT_EQ(outcome_name(w.get()), "Stopped");
  const auto segment = fx.table->segments().at(0);
  EXPECT_FALSE(segment.retrying);
  EXPECT_FALSE(segment.owner);
  EXPECT_FALSE(segment.gave_up);
  EXPECT_EQ(fx.transfer->live.load(), 0u);
}

TEST(SegmentWorker, OpenRequestFixesTheSizeAtItsEnd) {
  TransferFixture fx(TransferFixture::Options().size(300'000).split(4096, false));
  // Only the worker gets this table without a size; the writer was spawned with the fixture's own
  // table and keeps it. With no end known, the request is open-ended, and the stream's end at
  // 300,000 supplies the size.
  auto unknown = std::make_shared<SegmentTable>(std::nullopt, 4096, false);
  fx.transfer->table = unknown;
  auto w = fx.start_worker(0);
  EXPECT_EQ(outcome_name(w.get()), "NoWork");
  EXPECT_EQ(fx.hub->requests().at(0).end, std::nullopt);
  EXPECT_EQ(unknown->total_size(), std::optional<std::uint64_t>(300'000));
  EXPECT_TRUE(unknown->is_complete());
}

TEST(SegmentWorker, SplitClaimIsAnnouncedAndAnIdleOneIsNot) {
  TransferFixture fx(TransferFixture::Options().size(8 * MiB));
  // Worker 100 holds the whole file but never fetches, so worker 0 finds nothing idle and has to
  // split the segment.
  auto owner = fx.table->claim_segment(100, false);  // the whole file, owned by another
  ASSERT_TRUE(owner && owner->kind == ClaimKind::Idle);
  auto w = fx.start_worker(0);
  EXPECT_EQ(outcome_name(w.get()), "NoWork");
  const auto claims = fx.job->events_of<core::job_event::SegmentClaimed>();
  ASSERT_FALSE(claims.empty());
  for (const auto& c : claims) EXPECT_FALSE(c.helping);
  EXPECT_EQ(claims[0].end, 8 * MiB) << "the former end of the split segment";
  EXPECT_GT(claims[0].start, 0u);
  EXPECT_EQ(fx.hub->requests().at(0).start, claims[0].start);
  // Only the part from the first split onwards is compared, since nobody fetches what worker 100
  // still holds.
  EXPECT_TRUE(fx.file_matches(claims[0].start, 8 * MiB - claims[0].start));
}

// A helper fetches the rest of a slow segment alongside its owner; once the owner has finished
// it, the helper's next block counts for nothing and the helper moves on.
TEST(SegmentWorker, HelperGetsNothingOnceTheOwnerFinishes) {
  const std::uint64_t a = 1 * MiB, total = 9 * MiB;
  // The smallest split size equals the file size, so no segment can be split. A worker that finds
  // nothing idle can then only help.
  TransferFixture fx(TransferFixture::Options().size(total).split(total).resumed({{0, 0, a}, {a, a, total}}));
  const auto t0 = fx.clock.now();
  auto slow = fx.table->claim_segment(7, false);  // the large segment, which stays slow
  auto fast = fx.table->claim_segment(8, false);
  ASSERT_TRUE(slow && fast && slow->index == 1 && fast->index == 0);
  // Between two samples one second apart, worker 8 fetches half of segment 0 while worker 7
  // fetches nothing. That difference makes segment 1 the slow one; recording the second half then
  // finishes segment 0 and leaves nothing else to work on.
  fx.table->update_speeds(t0);
  fx.table->record_fetched(0, 8, 0, a / 2);
  fx.table->update_speeds(t0 + 1s);
  fx.table->record_fetched(0, 8, ByteOffset{a / 2}, a / 2);

  ScriptedOpen open;
  // One block followed by a pause holds the helper in the middle of its stream, so the owner can
  // finish the segment before the next block arrives.
  open.steps = {Step::data(64 * 1024), Step::wait(1s)};
  fx.hub->script(open);
  auto helper = fx.start_worker(2, true);
  ASSERT_TRUE(fx.clock.wait_blocked(1));
  const auto claims = fx.job->events_of<core::job_event::SegmentClaimed>();
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0], (core::job_event::SegmentClaimed{a, total, true}));
  EXPECT_EQ(fx.hub->requests().at(0), (OpenRequest{0, a, a + fx.transfer->initial_request_size}))
      << "bounded like any request";

  const auto [start, position, end] = fx.table->segment_range(1).value();
  ASSERT_EQ(position, a + 64 * 1024);
  // The test plays the owner by recording straight into the table, from the position the helper's
  // 64 KiB have reached up to the segment's end.
  auto owner_done = fx.table->record_fetched(1, 7, ByteOffset{position}, end - position);
  EXPECT_TRUE(owner_done.done);
  const std::uint64_t before = fx.table->downloaded();
  fx.clock.advance(1s);
  EXPECT_EQ(outcome_name(helper.get()), "NoWork");
  EXPECT_EQ(fx.table->downloaded(), before) << "the helper's late bytes count for nothing";
  EXPECT_EQ(fx.hub->open_count(), 1u);
  EXPECT_EQ(fx.table->segments().at(1).request_end, 0u) << "a helper's request end is not its owner's";
}

// The table of `HelperGetsNothingOnceTheOwnerFinishes` (nothing splits): segment 1 [a, total)
// belongs to `owner`, which has fetched `owner_bytes` and then stalled, while worker 8 has
// fetched all of segment 0 within a second. Speeds are sampled at fixed instants of their own.
void stall_segment_one(TransferFixture& fx, std::uint64_t a, WorkerId owner, std::uint64_t owner_bytes) {
  // These instants are passed to the table directly, so the fixture's clock does not move and no
  // worker waiting on it is woken.
  const Instant t0{};
  // Segment 1 must be claimed before this call; worker 8 is then expected to get segment 0.
  auto fast = fx.table->claim_segment(8, false);
  ASSERT_TRUE(fast && fast->index == 0);
  fx.table->update_speeds(t0);
  fx.table->record_fetched(0, 8, 0, a);
  fx.table->update_speeds(t0 + 1s);
  // Makes sure the setup holds before the test builds on it: the owner has kept its segment and
  // position, and its measured speed is zero.
  const auto segs = fx.table->segments();
  ASSERT_EQ(segs.at(1).owner, owner);
  ASSERT_EQ(segs.at(1).position, a + owner_bytes);
  ASSERT_EQ(segs.at(1).speed, 0.0);
}

// The owner of a slow segment is passed by its helper: its next block lies wholly behind what
// the helper recorded, so its request ends there (the stream is dropped) instead of fetching the
// rest of the segment again, and the helper owns the segment from then on.
TEST(SegmentWorker, OwnerPassedByItsHelperEndsItsRequest) {
  const std::uint64_t a = 1 * MiB, total = 9 * MiB, block = 64 * 1024;
  TransferFixture fx(TransferFixture::Options().size(total).split(total).resumed({{0, 0, a}, {a, a, total}}));
  ScriptedOpen trickle;
  // The pauses let the test act between two blocks of the owner. If the owner did not drop the
  // stream, it would go on to the third block and the rest of the range.
  trickle.steps = {Step::data(block), Step::wait(1s), Step::data(block), Step::wait(1s), Step::data(block)};
  fx.hub->script(trickle);
  auto owner = fx.start_worker(7);
  ASSERT_TRUE(fx.clock.wait_blocked(1));  // its first block is in, the next one a second away
  stall_segment_one(fx, a, 7, block);

  const auto help = fx.table->claim_segment(9, true);
  ASSERT_TRUE(help);
  ASSERT_EQ(*help, (SegmentClaim{1, a + block, true, ClaimKind::Help, 0, total}));
  // The helper takes the position from one block past `a` to five blocks past it. The owner's
  // second block covers the range from one to two blocks past `a`, so it lies behind that position
  // and is counted as refetched.
  ASSERT_EQ(fx.table->record_fetched(1, 9, ByteOffset{a + block}, 4 * block), (Recorded{4 * block, 4 * block, false}));
  const std::uint64_t downloaded = fx.table->downloaded();

  fx.clock.advance(1s);
  EXPECT_EQ(outcome_name(owner.get()), "NoWork");
  EXPECT_EQ(fx.hub->live_streams(), 0u) << "the owner's request has ended";
  EXPECT_EQ(fx.hub->requests().size(), 1u);
  const auto segs = fx.table->segments();
  EXPECT_EQ(segs.at(1).owner, 9u);
  EXPECT_EQ(segs.at(1).helper, std::nullopt);
  EXPECT_EQ(fx.table->downloaded(), downloaded) << "the owner's late block counts for nothing";
  EXPECT_EQ(fx.table->refetched(), block);
  // Only the owner's first block is compared. The helper's four blocks were recorded in the table
  // but never written to the file.
  EXPECT_TRUE(fx.file_matches(a, block));
}

// With any speed limit in force nobody helps: a worker that finds only a slow segment to help
// leaves without a request; without a limit it helps.
struct HelpUnderLimitCase {
  const char* name;
  std::uint64_t rate;  // of the download's own limiter; 0 does not limit
  bool helps;
};
void PrintTo(const HelpUnderLimitCase& c, std::ostream* os) { *os << c.name; }

class HelpUnderLimit : public ::testing::TestWithParam<HelpUnderLimitCase> {};

TEST_P(HelpUnderLimit, HelpsOnlyWithoutALimit) {
  const std::uint64_t a = 1 * MiB, total = 9 * MiB;
  TransferFixture fx(TransferFixture::Options().size(total).split(total).resumed({{0, 0, a}, {a, a, total}}));
  // Segment 1 gets an owner that never fetches, so the worker started below can find no idle
  // segment, only one to help with.
  ASSERT_TRUE(fx.table->claim_segment(7, false));  // segment 1, which stays where it is
  stall_segment_one(fx, a, 7, 0);
  fx.transfer->limiters.push_back(core::Limiter::create(GetParam().rate, fx.clock));
  ScriptedOpen open;
  // The hang keeps a helping worker inside its request until it is stopped, so the claim and the
  // single open can be checked while it runs.
  open.steps = {Step::data(64 * 1024), Step::hang()};
  open.serve_rest = false;
  fx.hub->script(open);

  auto helper = fx.start_worker(2, true);
  if (GetParam().helps) {
    // The clock stands still here, so the open is awaited in real time. The claim is announced
    // before the open, which is why it can be checked right afterwards.
    ASSERT_TRUE(testing::eventually([&] { return fx.hub->open_count() == 1; }));
    EXPECT_EQ(fx.job->events_of<core::job_event::SegmentClaimed>(),
              (std::vector<core::job_event::SegmentClaimed>{{a, total, true}}));
    fx.transfer->stop.request_stop(core::StopReason::Pause);
    EXPECT_EQ(outcome_name(helper.get()), "Stopped");
  } else {
    EXPECT_EQ(outcome_name(helper.get()), "NoWork");
    EXPECT_EQ(fx.hub->open_count(), 0u);
    EXPECT_TRUE(fx.job->events_of<core::job_event::SegmentClaimed>().empty());
  }
}

// A rate of 0 means no limit. The other rate is set very high to show that the mere presence of a
// limit prevents helping, not how tight it is.
constexpr HelpUnderLimitCase kHelpUnderLimitCases[] = {
    {"NoLimitHelps", 0, true},
    {"AnyLimitHelpsNobody", 1'000'000'000, false},
};
// The case names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, HelpUnderLimit, ::testing::ValuesIn(kHelpUnderLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::segmented
