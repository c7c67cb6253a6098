#include "nuvex-engine/transfer/relay_range_source.hpp"

#include <cstddef>
#include <span>
#include <thread>

#include "nuvex-base/concurrency/sleep.hpp"

namespace nuvex::engine::transfer {

namespace {

using relay::fetcher::RelayFetcher;

segmented::FetchFailure relay_failure(records::EngineError error) {
  if (error.is(records::EngineErrorKind::Timeout)) {
    return segmented::FetchFailure{std::move(error), std::nullopt, segmented::RetryClass::MayMend, false};
  }
  // Every other failure of the relay gives the claim back to the computer's own workers.
  return segmented::FetchFailure{std::move(error), std::nullopt, segmented::RetryClass::Permanent, true};
}

// Asks the fetcher for its next block, waiting at most `bound` on `clock`; the time-out when the
// bound passed first, `Stopped` when the job's stop came.
struct Asked {
  std::expected<std::optional<std::string>, records::EngineError> answer;
  bool stopped = false;
};

Asked ask_within(RelayFetcher& fetcher, const concurrency::Clock& clock, std::chrono::milliseconds bound,
                 std::stop_token stop) {
  std::stop_source request;
  std::stop_callback on_stop(stop, [&] { request.request_stop(); });
  std::atomic<bool> expired{false};
  std::jthread watch([&, deadline = clock.now() + bound](std::stop_token done) {
    if (concurrency::sleep_until(clock, deadline, done)) {
      expired.store(true);
      request.request_stop();
    }
  });
  auto answer = fetcher.next_block(request.get_token());
  watch.request_stop();
  watch.join();
  if (stop.stop_requested()) return Asked{std::move(answer), true};
  if (!answer && expired.load()) return Asked{std::unexpected(records::EngineError::timeout()), false};
  return Asked{std::move(answer), false};
}

class RelayStream final : public segmented::RangeStream {
 public:
  RelayStream(RelayRangeSource& source, RelayFetcher fetcher, std::uint64_t length, const concurrency::Clock& clock,
              RelayRequestBounds bounds)
      : source_(source), fetcher_(std::move(fetcher)), left_(length), clock_(clock), bounds_(bounds) {}

  segmented::NextBlock next_block(std::chrono::steady_clock::time_point, std::stop_token stop) override {
    source_.forward_tally();
    if (left_ == 0) return segmented::RangeEnd{};
    Asked asked = ask_within(fetcher_, clock_, bounds_.request, stop);
    if (asked.stopped) return segmented::Stopped{};
    if (!asked.answer) return relay_failure(std::move(asked.answer.error()));
    if (!*asked.answer) return segmented::RangeEnd{};
    const std::string& bytes = **asked.answer;
    left_ -= std::min<std::uint64_t>(left_, bytes.size());
    if (left_ == 0) {
      // Every byte is here: one more, short request lets the fetcher see the end and commit.
      (void)ask_within(fetcher_, clock_, bounds_.after_last_byte, stop);
    }
    return segmented::Block::copy_of(std::as_bytes(std::span(bytes.data(), bytes.size())));
  }

 private:
  RelayRangeSource& source_;
  RelayFetcher fetcher_;
  std::uint64_t left_;
  const concurrency::Clock& clock_;
  RelayRequestBounds bounds_;
};

}  // namespace

RelayRangeSource::RelayRangeSource(relay::fetcher::FetcherPlace place,
                                   std::shared_ptr<const relay::fetcher::RelayFetchContext> context,
                                   const concurrency::Clock& clock, RelayRequestBounds bounds)
    : place_(std::move(place)), context_(std::move(context)), clock_(clock), bounds_(bounds) {}

RelayRangeSource::~RelayRangeSource() { forward_tally(); }

void RelayRangeSource::forward_tally() {
  auto forward = [](const std::atomic<std::uint64_t>& total, std::uint64_t& forwarded, std::atomic<std::uint64_t>& into) {
    const std::uint64_t now = total.load();
    if (now > forwarded) into.fetch_add(now - forwarded);
    forwarded = now;
  };
  relay::RelayCounters& counters = *context_->counters;
  forward(tally_.received, forwarded_received_, counters.relay_received);
  forward(tally_.accepted, forwarded_accepted_, counters.relay_written);
  forward(tally_.fresh, forwarded_fresh_, counters.phone_bytes);
}

segmented::OpenResult RelayRangeSource::open_range(std::uint64_t start, std::optional<std::uint64_t> end,
                                                   std::stop_token stop) {
  forward_tally();
  if (stop.stop_requested()) return segmented::Stopped{};
  const relay::fetcher::RelayRange range{end.has_value(), start, end.value_or(0)};
  auto fetcher = RelayFetcher::open(place_, range, context_, tally_.chunk_length.load(), stop);
  if (!fetcher) {
    if (stop.stop_requested()) return segmented::Stopped{};
    return relay_failure(std::move(fetcher.error()));
  }
  const std::uint64_t length = end && *end > start ? *end - start : 0;
  return segmented::OpenedRange{std::make_unique<RelayStream>(*this, std::move(*fetcher), length, clock_, bounds_), end};
}

}  // namespace nuvex::engine::transfer
