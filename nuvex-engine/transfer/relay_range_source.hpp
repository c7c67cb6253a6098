#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "nuvex-engine/relay/fetcher/relay_fetcher.hpp"
#include "nuvex-engine/segmented/range_source.hpp"

namespace nuvex::engine::transfer {

// The bounds of one request to the relay, on the relay's clock: any request, and the one after
// the range's last byte that lets the fetcher see the end and commit the chunk.
struct RelayRequestBounds {
  std::chrono::milliseconds request{std::chrono::minutes(30)};
  std::chrono::milliseconds after_last_byte{500};
};

// The range source of a relay worker: one `RelayFetcher` per claimed range, cut by the worker to
// the relay's chunk size. A request that waited the whole bound fails as a time-out (retried with
// a new fetcher); every failure of the fetcher is an internal error that gives the claim back
// (`source_unavailable`) and is never retried. What the worker records in the tally (bytes
// received, inside its range, filled first) reaches the download's `RelayCounters` before each
// request and when the source goes.
class RelayRangeSource final : public segmented::RangeSource {
 public:
  RelayRangeSource(relay::fetcher::FetcherPlace place, std::shared_ptr<const relay::fetcher::RelayFetchContext> context,
                   RelayRequestBounds bounds = {});
  ~RelayRangeSource() override;
  RelayRangeSource(const RelayRangeSource&) = delete;
  RelayRangeSource& operator=(const RelayRangeSource&) = delete;

  // Adds what the tally gained since the last call to the download's counters.
  void forward_tally();

  segmented::OpenResult open_range(std::uint64_t start, std::optional<std::uint64_t> end, std::stop_token stop) override;
  bool piecewise() const override { return false; }
  segmented::RelayTally* relay_tally() override { return &tally_; }

 private:
  relay::fetcher::FetcherPlace place_;
  std::shared_ptr<const relay::fetcher::RelayFetchContext> context_;
  RelayRequestBounds bounds_;
  segmented::RelayTally tally_;
  std::uint64_t forwarded_received_ = 0;
  std::uint64_t forwarded_accepted_ = 0;
  std::uint64_t forwarded_fresh_ = 0;
};

}  // namespace nuvex::engine::transfer
