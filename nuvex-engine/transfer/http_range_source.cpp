#include "nuvex-engine/transfer/http_range_source.hpp"

#include <span>
#include <utility>
#include <vector>

#include "nuvex-engine/http/mirrored_range_fetch.hpp"
#include "nuvex-engine/segmented/block.hpp"

namespace nuvex::engine::transfer {

namespace {

class HttpBodyStream final : public segmented::RangeStream {
 public:
  HttpBodyStream(http::HttpResponse response, std::shared_ptr<segmented::SlabFiller> filler)
      : response_(std::move(response)),
        filler_(std::move(filler)),
        sink_([this](std::string_view piece) {
          filler_->append(std::as_bytes(std::span<const char>(piece.data(), piece.size())), pending_);
        }) {}

  // The client's read time-out bounds every wait for the next piece (the stall time-out is the
  // engine's read time-out), so the deadline needs no timer of its own.
  segmented::NextBlock next_block(std::chrono::steady_clock::time_point, std::stop_token stop) override {
    if (!pending_.empty()) return take_pending();
    // libcurl's pieces are copied once, straight into the slab; at most about a slab's worth a
    // call, since bytes waiting here are not yet counted in the write budget.
    auto more = http::next_body_chunk_into(response_, sink_, stop, filler_->slab_size());
    if (!more) {
      if (stop.stop_requested()) return segmented::Stopped{};
      return to_fetch_failure(more.error());
    }
    if (!*more) return segmented::RangeEnd{};
    if (pending_.empty()) return segmented::Block{};
    return take_pending();
  }

 private:
  segmented::Block take_pending() {
    segmented::Block block = std::move(pending_.front());
    pending_.erase(pending_.begin());
    return block;
  }

  http::HttpResponse response_;
  std::shared_ptr<segmented::SlabFiller> filler_;
  std::vector<segmented::Block> pending_;
  http::HttpResponse::BodySink sink_;
};

}  // namespace

segmented::FetchFailure to_fetch_failure(const http::FetchError& error) {
  segmented::FetchFailure failure{error.error, std::nullopt, error.retry_class};
  if (error.retry_after) {
    failure.retry_after = records::capped_server_wait(*error.retry_after);
  }
  return failure;
}

std::unique_ptr<segmented::RangeStream> make_body_stream(http::HttpResponse response,
                                                         std::shared_ptr<segmented::SlabFiller> filler) {
  return std::make_unique<HttpBodyStream>(std::move(response), std::move(filler));
}

HttpRangeSource::HttpRangeSource(std::unique_ptr<http::HttpFetcher> fetcher,
                                 std::shared_ptr<segmented::SlabFiller> filler)
    : fetcher_(std::move(fetcher)), filler_(std::move(filler)) {}

segmented::OpenResult HttpRangeSource::open_range(std::uint64_t start, std::optional<std::uint64_t> end,
                                                  std::stop_token stop) {
  auto fetched = http::fetch(*fetcher_, start, end, stop);
  if (!fetched) {
    if (stop.stop_requested()) return segmented::Stopped{};
    return to_fetch_failure(fetched.error());
  }
  return segmented::OpenedRange{make_body_stream(std::move(fetched->response), filler_), fetched->end};
}

bool HttpRangeSource::piecewise() const { return fetcher_->context()->validators().range_support; }

}  // namespace nuvex::engine::transfer
