/*
 * Drives the supervisor of a segmented download against scripted fake sources and a virtual clock,
 * so that connection limits, holds and probe intervals are checked without real waiting.
 * SupervisorRunner runs supervise() on its own thread and counts how workers end, while the test
 * thread scripts answers, sends commands and moves time. The two sides take turns: wait_blocked(n)
 * confirms that n threads, usually the workers plus the supervisor, are waiting on the clock
 * before the test advances it. Advancing earlier would let a late thread set its target from the
 * new time and shift the whole schedule. Two tests call run_supervisor() instead, to check the
 * finished file as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/segmented/supervisor.hpp"
#include "nuvex-engine/storage/checksum.hpp"
#include "nuvex-engine/tests/segmented/support/fake_range_source.hpp"
#include "nuvex-engine/tests/segmented/support/transfer_fixture.hpp"
#include "nuvex-engine/tests/segmented/support/writer_fixture.hpp"

namespace nuvex::engine::segmented {
namespace {

using namespace std::chrono_literals;
using records::EngineError;
using testing::eventually;
using testing::failure;
using testing::unavailable;
using testing::OpenRequest;
using testing::ScriptedOpen;
using testing::Step;
using testing::TransferFixture;
// A connection that delivers a first block and then keeps the rest back (for as long as the
// test runs), optionally after connecting for `connect` first.
ScriptedOpen held_open(concurrency::Clock::duration connect = {}) {
  ScriptedOpen open;
  open.open_delay = connect;
  // The hang ends at the deadline given to next_block or at a stop, so how long the connection is
  // held depends on the stall time-out in force.
  open.steps = {Step::data(64 * 1024), Step::hang()};
  // Once the steps are used up the stream reports the end of the range; with this flag on it would
  // serve the remaining bytes and the worker would move on.
  open.serve_rest = false;
  return open;
}

// The failure comes from open_range itself, so no stream is created. A `connect` delay keeps the
// worker in the connecting state until the test advances the clock, which lets a test decide what
// else is open when the refusal lands.
ScriptedOpen failing_open(FetchFailure f, concurrency::Clock::duration connect = {}) {
  ScriptedOpen open;
  open.open_delay = connect;
  open.failure = std::move(f);
  return open;
}

// The supervisor on a thread of its own over the fixture's fake sources, with the outcomes of
// its workers counted by name.
struct SupervisorRunner {
  // The callbacks stored in `inputs` refer back to this object, so the runner has to stay where it
  // was built until supervise() has returned.
  explicit SupervisorRunner(TransferFixture& fx) : fx(fx) {
    auto [tx, rx] = concurrency::make_channel<core::JobCommand>();
    control = std::move(tx);
    inputs.control.emplace(std::move(rx));
    // The hub is captured as a shared pointer of its own, and each worker gets a separately
    // numbered source from it.
    inputs.make_source = [hub = fx.hub](WorkerId) { return hub->make_source(); };
    inputs.on_worker_end = [this](WorkerId, const WorkerOutcome& outcome) {
      // Outcomes are written from the supervisor's side and read by the test thread through
      // count(), so both take the mutex.
      std::lock_guard guard(mutex);
      ++outcomes[std::string(outcome_name(outcome))];
    };
    // One hour of virtual time outlasts the advances of seconds and minutes in these tests, so a
    // held stream does not end as stalled. A test that goes further must raise the value after
    // building the runner, because this line overwrites whatever was set before.
    fx.transfer->stall_timeout = std::chrono::hours(1);
  }
  // Covers a test that returns early from a failed ASSERT while supervise() still uses the fixture
  // and this object. The stop is needed because held connections would otherwise keep it running,
  // and the wait has to happen here: members are destroyed in reverse order, so `outcomes` and
  // `mutex` would be gone before the destructor of `verdict` blocked. After finish(), or without
  // start(), the future is not valid and nothing is done.
  ~SupervisorRunner() {
    if (verdict.valid()) {
      fx.job_stop.request_stop(core::StopReason::Abort);
      verdict.wait();
    }
  }

  // The inputs are moved away on the new thread, so a test sets every field before this call and
  // leaves `inputs` alone afterwards.
  void start() {
    verdict = std::async(std::launch::async, [this] { return supervise(*fx.transfer, std::move(inputs)); });
  }
  std::size_t count(const std::string& name) {
    std::lock_guard guard(mutex);
    // A name not seen yet is inserted with zero, so a misspelt outcome name reads as 0 rather than
    // failing.
    return outcomes[name];
  }
  // Blocks until the supervisor ends, and can be called once: get() leaves the future invalid,
  // which also tells the destructor that there is nothing left to stop.
  SupervisorVerdict finish() { return verdict.get(); }

  TransferFixture& fx;
  SupervisorInputs inputs;
  std::optional<core::JobCommandSender> control;
  std::future<SupervisorVerdict> verdict;
  std::mutex mutex;
  std::map<std::string, std::size_t> outcomes;
};

// Zero stands for a host with no known limit, so an expected value above zero also proves that a
// limit is stored.
std::uint64_t limit_of(const TransferFixture& fx) { return fx.hosts->limit_for("127.0.0.1").value_or(0); }

// Timeline in virtual seconds: four opens at 0, two more at 1, all six active at 2, the limit
// raised to 7 at 20 and to 8 at 40. Each open takes one second, which separates workers that have
// started (`live`) from those that are connected (`active`).
TEST(Supervisor, LimitKnownAtStartOpensTheFirstBatchThenTheLimitThenProbes) {
  TransferFixture fx(TransferFixture::Options().size(64 * MiB).limit(6));
  fx.hub->set_responder([](const OpenRequest&) { return std::optional<ScriptedOpen>(held_open(1s)); });
  SupervisorRunner run(fx);
  run.inputs.requested = 8;
  run.start();

  // min(4, target, limit) connect first...
  ASSERT_TRUE(fx.clock.wait_blocked(5));  // four workers connecting, the supervisor
  EXPECT_EQ(fx.hub->open_count(), 4u);
  EXPECT_EQ(fx.transfer->live.load(), 4u);
  fx.clock.advance(1s);
  // ...then min(target, limit) once they are connected.
  ASSERT_TRUE(eventually([&] { return fx.hub->open_count() == 6; }));
  ASSERT_TRUE(eventually([&] { return fx.transfer->active.load() == 4; }));
  // Seven waiters are the four workers on held streams, the two still connecting and the
  // supervisor.
  ASSERT_TRUE(fx.clock.wait_blocked(7));
  fx.clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return fx.transfer->active.load() == 6; }));
  EXPECT_EQ(limit_of(fx), 6u);

  // One more connection 20 s after the start...
  ASSERT_TRUE(fx.clock.wait_blocked(7));
  // Two seconds have passed, so this reaches 19 s, one short of the probe; the next advance of one
  // second lands exactly on 20 s.
  fx.clock.advance(17s);
  ASSERT_TRUE(fx.clock.wait_blocked(7));
  EXPECT_EQ(limit_of(fx), 6u);
  fx.clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return limit_of(fx) == 7 && fx.hub->open_count() == 7; }));
  ASSERT_TRUE(fx.clock.wait_blocked(8));
  fx.clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return fx.transfer->active.load() == 7; }));
  // ...and the next one a probe interval later.
  ASSERT_TRUE(fx.clock.wait_blocked(8));
  // From 21 s to 39 s, again one second before the probe is due, which pins the interval from both
  // sides.
  fx.clock.advance(18s);
  ASSERT_TRUE(fx.clock.wait_blocked(8));
  EXPECT_EQ(limit_of(fx), 7u);
  fx.clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return limit_of(fx) == 8 && fx.hub->open_count() == 8; }));
  // Raising the limit by probing publishes no ServerLimit event; the refusal tests below expect
  // one when a limit is learned.
  EXPECT_TRUE(fx.job->events_of<core::job_event::ServerLimit>().empty());

  fx.job_stop.request_stop(core::StopReason::Abort);
  const auto verdict = run.finish();
  EXPECT_EQ(verdict.end, TransferEnd(transfer_end::Stopped{core::StopReason::Abort}));
  // The eighth worker is still connecting when the stop arrives, and it too has to end as Stopped.
  EXPECT_EQ(run.count("Stopped"), 8u);
  EXPECT_EQ(fx.transfer->live.load(), 0u);
}

// One Retry-After value, and whether a probe is due 300 s after the refusal. When it is false, the
// test goes on to show that nothing is opened many hours later either.
struct RefusalCase {
  const char* name;
  std::chrono::milliseconds retry_after;
  bool probe_at_300s;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SupervisorRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A short Retry-After still puts the next probe 300 s out; a huge one saturates instead of
// wrapping the instant round to the past.
TEST_P(SupervisorRefusal, LearnsTheLimitAndPutsTheProbeOut) {
  TransferFixture fx(TransferFixture::Options().size(64 * MiB));
  const auto retry_after = GetParam().retry_after;
  // Workers call the responder from their own threads and the hub holds no lock during the call,
  // so the counter has to be atomic.
  std::atomic<int> opens{0};
  fx.hub->set_responder([&](const OpenRequest&) {
    const int n = opens++;
    // The third and fourth opens are refused after one second, whichever workers make them, while
    // the first two are already delivering data.
    if (n == 2 || n == 3) {
      return std::optional<ScriptedOpen>(
          failing_open(failure(RetryClass::Throttled, EngineError::http(503), retry_after), 1s));
    }
    return std::optional<ScriptedOpen>(held_open());
  });
  SupervisorRunner run(fx);
  // The 20-hour advance further down would pass the runner's one-hour setting and end the held
  // streams as stalled. This has to follow the runner's construction, which sets that hour.
  fx.transfer->stall_timeout = std::chrono::hours(1000);
  run.inputs.requested = 4;
  run.start();
  ASSERT_TRUE(eventually([&] { return fx.transfer->active.load() == 2 && fx.hub->open_count() == 4; }));
  // Two workers on held streams, two waiting for their refusal, and the supervisor.
  ASSERT_TRUE(fx.clock.wait_blocked(5));
  fx.clock.advance(1s);
  ASSERT_TRUE(eventually([&] {
    return run.count("ConnectionLimited") == 2 && !fx.job->events_of<core::job_event::ServerLimit>().empty();
  }));
  const auto limits = fx.job->events_of<core::job_event::ServerLimit>();
  ASSERT_EQ(limits.size(), 1u) << "the second refusal came with the limit already reached";
  EXPECT_EQ(limits[0].connections, 2u);
  EXPECT_EQ(limit_of(fx), 2u);
  EXPECT_EQ(fx.transfer->live.load(), 2u);

  ASSERT_TRUE(fx.clock.wait_blocked(3));
  // The refusals came at 1 s, so this reaches 300 s, one second before a probe placed 300 s after
  // them. A Retry-After of 5 s taken literally would already have opened a connection.
  fx.clock.advance(299s);
  ASSERT_TRUE(fx.clock.wait_blocked(3));
  EXPECT_EQ(limit_of(fx), 2u) << "not after 5 s";
  EXPECT_EQ(fx.hub->open_count(), 4u);
  fx.clock.advance(1s);
  if (GetParam().probe_at_300s) {
    ASSERT_TRUE(eventually([&] { return limit_of(fx) == 3 && fx.hub->open_count() == 5; }));
  } else {
    ASSERT_TRUE(fx.clock.wait_blocked(3));
    fx.clock.advance(std::chrono::hours(20));  // within the learned limit's memory and the stall time-out
    ASSERT_TRUE(fx.clock.wait_blocked(3));
    EXPECT_EQ(limit_of(fx), 2u);
    EXPECT_EQ(fx.hub->open_count(), 4u);
  }
}

// 5 s is raised to the 300 s wait, while the largest millisecond count cannot be added to the
// current instant without overflow and so puts the probe at the end of the clock's range.
constexpr RefusalCase kRefusals[] = {{"RetryAfter5s", 5s, true}, {"RetryAfterHuge", std::chrono::milliseconds::max(), false}};
INSTANTIATE_TEST_SUITE_P(Cases, SupervisorRefusal, ::testing::ValuesIn(kRefusals));

// A server allowing three connections refuses the fourth at once, while the second and third are
// still waiting for their heads: the limit is judged from the answers of the whole batch.
TEST(Supervisor, RefusalBeforeTheOtherAnswersLearnsTheConnectionsTheServerKept) {
  TransferFixture fx(TransferFixture::Options().size(64 * MiB));
  std::atomic<int> opens{0};
  fx.hub->set_responder([&](const OpenRequest&) {
    const int n = opens++;
    // The first connection opens at once, the fourth request is refused at 1 s, and the second and
    // third get their heads at 2 s, so the refusal lands with one connection open and two
    // undecided.
    if (n == 0) return std::optional<ScriptedOpen>(held_open());
    if (n == 3) {
      return std::optional<ScriptedOpen>(failing_open(failure(RetryClass::Throttled, EngineError::http(503)), 1s));
    }
    return std::optional<ScriptedOpen>(held_open(2s));
  });
  SupervisorRunner run(fx);
  run.inputs.requested = 4;
  run.start();
  ASSERT_TRUE(eventually([&] { return fx.transfer->active.load() == 1 && fx.hub->open_count() == 4; }));
  ASSERT_TRUE(fx.clock.wait_blocked(5));  // one connection open, three connecting, the supervisor
  fx.clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return run.count("ConnectionLimited") == 1; }));
  // The refused worker has left: one held stream, two still connecting and the supervisor remain.
  ASSERT_TRUE(fx.clock.wait_blocked(4));
  EXPECT_TRUE(fx.job->events_of<core::job_event::ServerLimit>().empty()) << "judged before the answers";
  EXPECT_EQ(fx.hub->open_count(), 4u) << "no new request while the refusal is judged";

  // At 2 s both late heads arrive and the batch is fully answered with three connections open, so
  // the limit is 3. Counting at 1 s would have given 1.
  fx.clock.advance(1s);
  // The limit is learned first, then announced.
  ASSERT_TRUE(eventually([&] {
    return limit_of(fx) == 3 && !fx.job->events_of<core::job_event::ServerLimit>().empty();
  }));
  const auto limits = fx.job->events_of<core::job_event::ServerLimit>();
  ASSERT_EQ(limits.size(), 1u);
  EXPECT_EQ(limits[0].connections, 3u);
  ASSERT_TRUE(fx.clock.wait_blocked(4));
  EXPECT_EQ(fx.transfer->active.load(), 3u);
  EXPECT_EQ(fx.hub->open_count(), 4u);
}

// Asking for 200 connections gives the configured maximum of 6, and asking for 0 gives 1. Growing
// takes effect at once, whereas shrinking lets each worker finish its current request before it
// retires.
TEST(Supervisor, SetConnectionsClampsToOneAndToTheMaximum) {
  TransferFixture fx(TransferFixture::Options().size(64 * MiB));
  fx.hub->set_responder([](const OpenRequest&) {
    ScriptedOpen open;
    open.steps = {Step::wait(10s)};  // then the rest of the bounded request
    return std::optional<ScriptedOpen>(open);
  });
  SupervisorRunner run(fx);
  run.inputs.requested = 2;
  run.inputs.max_connections = 6;
  run.start();
  ASSERT_TRUE(eventually([&] { return fx.hub->open_count() == 2; }));
  (void)run.control->send(core::job_command::SetConnections{200});
  ASSERT_TRUE(eventually([&] { return fx.hub->open_count() == 6 && fx.transfer->live.load() == 6; }));
  EXPECT_EQ(fx.transfer->wanted.load(), 6u);

  (void)run.control->send(core::job_command::SetConnections{0});
  ASSERT_TRUE(eventually([&] { return fx.transfer->wanted.load() == 1; }));
  // All six workers are still inside their requests, plus the supervisor, although only one is
  // wanted by now.
  ASSERT_TRUE(fx.clock.wait_blocked(7));
  fx.clock.advance(10s);
  ASSERT_TRUE(eventually([&] { return run.count("Retired") == 5; }));
  // The worker that stays has opened its next request and waits through that one's 10 s, beside
  // the supervisor.
  ASSERT_TRUE(fx.clock.wait_blocked(2));
  EXPECT_EQ(fx.transfer->live.load(), 1u);
  EXPECT_EQ(run.count("Retired"), 5u) << "never below one worker";
}

// With no bytes to fetch the transfer counts as completed before any source is opened, and the
// transfer's own stop is still requested at the end.
TEST(Supervisor, ZeroLengthFileEndsCompleteWithoutAWorker) {
  TransferFixture fx(TransferFixture::Options().size(0));
  SupervisorRunner run(fx);
  run.start();
  const auto verdict = run.finish();
  EXPECT_TRUE(verdict.end.is_completed());
  EXPECT_EQ(fx.hub->open_count(), 0u);
  EXPECT_TRUE(fx.transfer->stop.stop_requested());
}

// With no retries allowed, a single mendable failure makes the worker give up. No other worker is
// left that could succeed, so that worker's error becomes the verdict.
TEST(Supervisor, LastWorkerGivingUpFailsTheTransferAtOnce) {
  TransferFixture fx;
  fx.transfer->max_retries = 0;
  const auto error = EngineError::network("connection reset");
  fx.hub->set_responder([&](const OpenRequest&) {
    return std::optional<ScriptedOpen>(failing_open(failure(RetryClass::MayMend, error)));
  });
  SupervisorRunner run(fx);
  run.inputs.requested = 1;
  run.start();
  const auto verdict = run.finish();  // the clock never moves: the 10 s hold is not waited out
  EXPECT_EQ(verdict.end, TransferEnd::failed(error));
  EXPECT_EQ(run.count("GaveUp"), 1u);
}

// One worker holds its connection while the other gives up at time 0. The replacement must not
// open at 9.9 s and must open at 10 s, so the hold is checked on both sides of its end.
TEST(Supervisor, GivingUpWhileOthersRunHoldsSpawningForTenSeconds) {
  TransferFixture fx(TransferFixture::Options().size(64 * MiB));
  fx.transfer->max_retries = 0;
  std::atomic<int> opens{0};
  fx.hub->set_responder([&](const OpenRequest&) {
    if (opens++ == 1) {
      return std::optional<ScriptedOpen>(failing_open(failure(RetryClass::MayMend, EngineError::timeout())));
    }
    return std::optional<ScriptedOpen>(held_open());
  });
  SupervisorRunner run(fx);
  run.inputs.requested = 2;
  run.start();
  ASSERT_TRUE(eventually([&] { return run.count("GaveUp") == 1; }));
  ASSERT_TRUE(fx.clock.wait_blocked(2));
  fx.clock.advance(9900ms);
  ASSERT_TRUE(fx.clock.wait_blocked(2));
  EXPECT_EQ(fx.hub->open_count(), 2u);
  EXPECT_EQ(fx.transfer->live.load(), 1u);
  fx.clock.advance(100ms);
  ASSERT_TRUE(eventually([&] { return fx.hub->open_count() == 3; }));
}

// The failures come from unavailable(), whose last field is true, and so the workers end as NoWork
// even though the retry class is the same MayMend that leads to GaveUp in the tests above. With no
// worker left and nothing fetched, the verdict is an internal error instead of the source's own.
TEST(Supervisor, EveryWorkerWithoutWorkMeansNoProgress) {
  TransferFixture fx(TransferFixture::Options().size(8 * MiB));
  fx.hub->set_responder([](const OpenRequest&) {
    return std::optional<ScriptedOpen>(
        failing_open(unavailable(EngineError::network("source unavailable"))));
  });
  SupervisorRunner run(fx);
  run.inputs.requested = 4;
  run.start();
  const auto verdict = run.finish();
  EXPECT_EQ(verdict.end, TransferEnd::failed(EngineError::internal("no worker could make progress")));
  // How many of the four start before the supervisor sees the first one end is not fixed, so the
  // outcomes are compared with the opens that really happened.
  EXPECT_EQ(run.count("NoWork"), fx.hub->open_count());
  EXPECT_LE(fx.hub->open_count(), 4u) << "workers without work are not replaced while nothing moves";
}

// A permanent failure on the third connection ends the whole transfer with that error. The two
// healthy workers are stopped and must not be counted as failed.
TEST(Supervisor, FailedWorkerStopsTheOthersAndFailsTheTransfer) {
  TransferFixture fx(TransferFixture::Options().size(64 * MiB));
  std::atomic<int> opens{0};
  fx.hub->set_responder([&](const OpenRequest&) {
    if (opens++ == 2) {
      return std::optional<ScriptedOpen>(
          failing_open(failure(RetryClass::Permanent, EngineError::auth_required()), 1s));
    }
    return std::optional<ScriptedOpen>(held_open());
  });
  SupervisorRunner run(fx);
  run.inputs.requested = 3;
  run.start();
  ASSERT_TRUE(eventually([&] { return fx.hub->open_count() == 3; }));
  // Two held streams, the worker waiting for its failure, and the supervisor.
  ASSERT_TRUE(fx.clock.wait_blocked(4));
  fx.clock.advance(1s);
  const auto verdict = run.finish();
  EXPECT_EQ(verdict.end, TransferEnd::failed(EngineError::auth_required()));
  EXPECT_EQ(run.count("Stopped"), 2u);
  EXPECT_EQ(run.count("Failed"), 1u);
}

TEST(Supervisor, ChangingTheAddressWithoutAChangerIsRefusedAndTheDownloadGoesOn) {
  TransferFixture fx;
  fx.hub->set_responder([](const OpenRequest&) { return std::optional<ScriptedOpen>(held_open()); });
  SupervisorRunner run(fx);
  run.start();
  ASSERT_TRUE(eventually([&] { return fx.transfer->active.load() == 1; }));
  auto [reply_tx, reply_rx] = concurrency::make_oneshot<std::expected<void, EngineError>>();
  (void)run.control->send(core::job_command::ChangeAddress{"http://127.0.0.1/other", std::move(reply_tx)});
  auto reply = reply_rx.recv();
  // The first check is that an answer arrived at all, the second that the answer is an error.
  ASSERT_TRUE(reply);
  ASSERT_FALSE(*reply);
  EXPECT_EQ(reply->error(), EngineError::unsupported("changing the address of this download"));
  EXPECT_EQ(fx.transfer->live.load(), 1u);
  EXPECT_FALSE(fx.transfer->stop.stop_requested());
}

// An address probe still running when the job stops: the requester hears how the job stopped.
class StopDuringAddressChange : public ::testing::TestWithParam<core::StopReason> {};

// The changer returns an error of its own once it is stopped, but the requester must receive the
// error belonging to the stop reason, so the supervisor may not simply pass the changer's result
// on.
TEST_P(StopDuringAddressChange, AnswersByTheStopReason) {
  struct WaitingChanger final : AddressChanger {
    std::atomic<bool> entered{false};
    Result<void> change_address(const std::string&, std::stop_token stop) override {
      entered = true;
      concurrency::wait_for_stop(stop);
      return std::unexpected(EngineError::network("probe ended"));
    }
  };
  TransferFixture fx;
  fx.hub->set_responder([](const OpenRequest&) { return std::optional<ScriptedOpen>(held_open()); });
  SupervisorRunner run(fx);
  auto changer = std::make_shared<WaitingChanger>();
  run.inputs.address_changer = changer;
  run.start();
  ASSERT_TRUE(eventually([&] { return fx.transfer->active.load() == 1; }));
  auto [reply_tx, reply_rx] = concurrency::make_oneshot<std::expected<void, EngineError>>();
  (void)run.control->send(core::job_command::ChangeAddress{"http://127.0.0.1/other", std::move(reply_tx)});
  // Stopping before the changer is running would test a command that was never started, so the
  // test waits for this flag first.
  ASSERT_TRUE(eventually([&] { return changer->entered.load(); }));
  fx.job_stop.request_stop(GetParam());
  auto reply = reply_rx.recv();
  ASSERT_TRUE(reply);
  ASSERT_FALSE(*reply);
  EXPECT_EQ(reply->error(), core::stop_error(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Reasons, StopDuringAddressChange,
                         ::testing::Values(core::StopReason::Pause, core::StopReason::Cancel, core::StopReason::Abort),
                         [](const auto& info) { return std::string(core::stop_reason_name(info.param)); });

TEST(Supervisor, DownloadRunsToTheEndAndFinishes) {
  const std::uint64_t total = 24 * MiB;
  TransferFixture fx(TransferFixture::Options().size(total).blocks(256 * 1024));
  SupervisorRunner run(fx);
  run.inputs.requested = 8;
  const auto final_path = fx.dir / "file.bin";
  records::DownloadRequest request;
  // The runner serves here only to fill in the inputs. Its thread is not started, so
  // run_supervisor works on the test thread and the runner's destructor has nothing to wait for.
  auto inputs = std::move(run.inputs);
  const auto result =
      run_supervisor(*fx.transfer, std::move(inputs), FinishDetails{fx.part_path, final_path, request, fx.clock.now()});
  ASSERT_TRUE(result.outcome) << records::debug_text(result.outcome.error());
  EXPECT_EQ(result.outcome->length, total);
  // Equal to the length, so the workers fetched no byte twice.
  EXPECT_EQ(result.outcome->fetched, total);
  EXPECT_EQ(testing::read_file_at(final_path, 0, total), testing::pattern_bytes(0, total));
  EXPECT_GT(fx.hub->open_count(), 1u);
  EXPECT_EQ(fx.transfer->live.load(), 0u);
  EXPECT_EQ(fx.transfer->active.load(), 0u);
}

// A relay source over a fake source of its own, recording the ranges it was asked for.
class FakeRelaySource final : public RangeSource {
 public:
  explicit FakeRelaySource(std::unique_ptr<RangeSource> inner, std::shared_ptr<std::vector<OpenRequest>> log)
      : inner_(std::move(inner)), log_(std::move(log)) {}
  OpenResult open_range(std::uint64_t start, std::optional<std::uint64_t> end, std::stop_token stop) override {
    // The source number is a fixed 0, as the test reads only the range. The end is exclusive, so
    // `end - start` is the length of the request.
    log_->push_back(OpenRequest{0, start, end});
    return inner_->open_range(start, end, std::move(stop));
  }
  bool piecewise() const override { return true; }
  RelayTally* relay_tally() override { return &tally; }

  RelayTally tally;

 private:
  std::unique_ptr<RangeSource> inner_;
  std::shared_ptr<std::vector<OpenRequest>> log_;
};

// Gives constant answers whatever it is asked and records each finish_download call, under a mutex
// because the test reads the list from another thread.
class ScriptedRelay final : public Relay {
 public:
  bool is_disabled_for(std::string_view) const override { return false; }
  std::uint64_t should_offload(std::string_view, std::uint64_t) override { return 1; }
  std::uint64_t chunk_size(std::string_view) override { return 1 * MiB; }
  void finish_download(std::string_view id, bool completed) override {
    std::lock_guard guard(mutex);
    finished.emplace_back(std::string(id), completed);
  }
  std::mutex mutex;
  std::vector<std::pair<std::string, bool>> finished;
};

TEST(Supervisor, RelayWorkerFetchesChunksBesideTheSourceWorkers) {
  const std::uint64_t total = 8 * MiB;
  TransferFixture fx(TransferFixture::Options().size(total));
  fx.hub->set_responder([](const OpenRequest&) {
    ScriptedOpen open;
    // Each request to the source costs a virtual second while the relay's own hub answers without
    // delay, which leaves the relay worker time to claim chunks.
    open.steps = {Step::wait(1s)};
    return std::optional<ScriptedOpen>(open);
  });
  // A second hub with the same size and byte pattern keeps the relay's traffic out of the source's
  // byte count, and the finished file can still be compared with a single pattern.
  auto relay_hub = testing::FakeSourceHub::create(fx.clock, total);
  auto relay_log = std::make_shared<std::vector<OpenRequest>>();
  auto relay = std::make_shared<ScriptedRelay>();
  fx.transfer->relay = std::make_shared<RelayContext>();
  fx.transfer->relay->download_id = "d1";
  fx.transfer->relay->relay = relay;
  std::atomic<std::uint64_t> received{0};
  std::atomic<int> relay_sources{0};

  SupervisorRunner run(fx);
  run.inputs.requested = 1;
  run.inputs.make_relay_source = [&](WorkerId) {
    ++relay_sources;
    return std::make_unique<FakeRelaySource>(relay_hub->make_source(), relay_log);
  };
  records::DownloadRequest request;
  const auto final_path = fx.dir / "file.bin";
  auto result = std::async(std::launch::async, [&, inputs = std::move(run.inputs)]() mutable {
    return run_supervisor(*fx.transfer, std::move(inputs), FinishDetails{fx.part_path, final_path, request, fx.clock.now()});
  });
  while (result.wait_for(0ms) != std::future_status::ready) {
    // Time moves on once a worker and the supervisor both wait. The 20 ms limit is real time and
    // lets the loop notice a finished download when fewer than two threads are left waiting.
    if (fx.clock.wait_blocked(2, 20ms)) fx.clock.advance(1s);
  }
  const auto finished = result.get();
  ASSERT_TRUE(finished.outcome) << records::debug_text(finished.outcome.error());
  EXPECT_EQ(testing::read_file_at(final_path, 0, total), testing::pattern_bytes(0, total));

  EXPECT_GE(relay_sources.load(), 1);
  ASSERT_FALSE(relay_log->empty());
  for (const auto& r : *relay_log) {
    ASSERT_TRUE(r.end);
    EXPECT_LE(*r.end - r.start, 1 * MiB) << "a relay request is one chunk";
  }
  EXPECT_EQ(fx.transfer->relay->workers.load(), 0u) << "each relay worker left the count";
  EXPECT_LT(fx.hub->bytes_served(), total) << "the relay took part of the file";
  std::lock_guard guard(relay->mutex);
  EXPECT_EQ(relay->finished, (std::vector<std::pair<std::string, bool>>{{"d1", true}}));
}

// A relay source whose one range waits until the test lets it go, then comes back unserved (the
// phone lost it): the claim goes back to the table for this computer's own workers.
class HandedBackRelaySource final : public RangeSource {
 public:
  HandedBackRelaySource(std::shared_future<void> gate, std::shared_ptr<std::atomic<int>> opened)
      : gate_(std::move(gate)), opened_(std::move(opened)) {}
  OpenResult open_range(std::uint64_t, std::optional<std::uint64_t>, std::stop_token stop) override {
    opened_->fetch_add(1);
    // Polls in real time instead of waiting on the virtual clock, so advancing that clock cannot
    // release the range. The stop check ends the loop if the test gives up before opening the
    // gate.
    while (gate_.wait_for(10ms) != std::future_status::ready) {
      if (stop.stop_requested()) return Stopped{};
    }
    // The last field is true, as in unavailable(). Despite the Permanent class the transfer is
    // expected to go on and complete, unlike the permanent failure built by failure() in the test
    // above.
    return FetchFailure{EngineError::internal("Phone handed the range back (released)"), std::nullopt,
                        RetryClass::Permanent, true};
  }
  bool piecewise() const override { return true; }
  RelayTally* relay_tally() override { return &tally_; }

 private:
  RelayTally tally_;
  std::shared_future<void> gate_;
  std::shared_ptr<std::atomic<int>> opened_;
};

TEST(Supervisor, ARelayRangeHandedBackAfterTheOwnWorkersLeftIsFetchedByANewOne) {
  const std::uint64_t total = 8 * MiB;
  TransferFixture fx(TransferFixture::Options().size(total));
  std::atomic<bool> first{true};
  fx.hub->set_responder([&first](const OpenRequest&) {
    // The first request waits a second, so that the relay worker claims its range meanwhile.
    ScriptedOpen open;
    // exchange() returns true for a single caller, so one request is delayed and later ones are
    // served at once.
    if (first.exchange(false)) open.steps = {Step::wait(1s)};
    return std::optional<ScriptedOpen>(open);
  });
  std::promise<void> let_go;
  auto opened = std::make_shared<std::atomic<int>>(0);
  auto relay = std::make_shared<ScriptedRelay>();
  fx.transfer->relay = std::make_shared<RelayContext>();
  fx.transfer->relay->download_id = "d1";
  fx.transfer->relay->relay = relay;

  SupervisorRunner run(fx);
  run.inputs.requested = 1;
  run.inputs.make_relay_source = [gate = let_go.get_future().share(), opened](WorkerId) {
    return std::make_unique<HandedBackRelaySource>(gate, opened);
  };
  run.start();
  ASSERT_TRUE(eventually([&] { return opened->load() == 1; }));
  // This computer's worker fetches everything but the relay's range, then finds no more work.
  ASSERT_TRUE(eventually([&] {
    // NoWork shows that the computer's own worker has left while the relay still holds its range.
    // Until then each try moves the clock by a second to get the delayed request going.
    if (run.count("NoWork") > 0) return true;
    if (fx.clock.wait_blocked(1, 20ms)) fx.clock.advance(1s);
    return false;
  }));
  // Opening the gate only now means that no source worker is left to pick the range up, so the
  // supervisor has to start a new one.
  let_go.set_value();
  const auto verdict = run.finish();
  EXPECT_EQ(verdict.end, TransferEnd::completed());
  EXPECT_EQ(verdict.fetched, total);
  EXPECT_EQ(fx.hub->bytes_served(), total) << "this computer fetched the range the phone gave back";
}

}  // namespace
}  // namespace nuvex::engine::segmented
