#include "nuvex-engine/transfer/relay_range_source.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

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

class RelayStream final : public segmented::RangeStream {
 public:
  RelayStream(RelayRangeSource& source, RelayFetcher fetcher, std::uint64_t length, RelayRequestBounds bounds)
      : source_(source), fetcher_(std::move(fetcher)), left_(length), bounds_(bounds) {}

  segmented::NextBlock next_block(std::chrono::steady_clock::time_point, std::stop_token stop) override {
    source_.forward_tally();
    if (left_ == 0) return segmented::RangeEnd{};
    auto answer = fetcher_.next_block(stop, bounds_.request);
    if (stop.stop_requested()) return segmented::Stopped{};
    if (!answer) return relay_failure(std::move(answer.error()));
    if (!*answer) return segmented::RangeEnd{};
    const std::string& bytes = **answer;
    left_ -= std::min<std::uint64_t>(left_, bytes.size());
    if (left_ == 0) {
      // Every byte is here: one more, short request lets the fetcher see the end and commit.
      (void)fetcher_.next_block(stop, bounds_.after_last_byte);
    }
    return segmented::Block::copy_of(std::as_bytes(std::span(bytes.data(), bytes.size())));
  }

 private:
  RelayRangeSource& source_;
  RelayFetcher fetcher_;
  std::uint64_t left_;
  RelayRequestBounds bounds_;
};

}  // namespace

RelayRangeSource::RelayRangeSource(relay::fetcher::FetcherPlace place,
                                   std::shared_ptr<const relay::fetcher::RelayFetchContext> context,
                                   RelayRequestBounds bounds)
    : place_(std::move(place)), context_(std::move(context)), bounds_(bounds) {}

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
  return segmented::OpenedRange{std::make_unique<RelayStream>(*this, std::move(*fetcher), length, bounds_), end};
}

}  // namespace nuvex::engine::transfer
