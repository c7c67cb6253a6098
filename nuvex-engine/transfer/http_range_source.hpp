#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_response.hpp"
#include "nuvex-engine/segmented/range_source.hpp"

// The HTTP source of the segmented transfer: each worker owns one, with its own fetcher (so its
// own connections); ranges come through the range fetch with mirror fallback.
namespace nuvex::engine::transfer {

// A failed fetch as the segmented code classes it: 0 transient, 1 a connection limit, 2 a
// connection failure, 3 fatal; the server's wait (seconds) kept.
segmented::FetchFailure to_fetch_failure(const http::FetchError& error);

// The body of an accepted answer, handed out as blocks of the worker's slab filler (one filler
// for all of a worker's answers, so a request's end leaves no half-used slab behind).
std::unique_ptr<segmented::RangeStream> make_body_stream(http::HttpResponse response,
                                                         std::shared_ptr<segmented::SlabFiller> filler);

class HttpRangeSource final : public segmented::RangeSource {
 public:
  HttpRangeSource(std::unique_ptr<http::HttpFetcher> fetcher, std::shared_ptr<segmented::SlabFiller> filler);

  segmented::OpenResult open_range(std::uint64_t start, std::optional<std::uint64_t> end,
                                   std::stop_token stop) override;
  // Bounded requests pay off only when the server serves ranges.
  bool piecewise() const override;

 private:
  std::unique_ptr<http::HttpFetcher> fetcher_;
  std::shared_ptr<segmented::SlabFiller> filler_;
};

}  // namespace nuvex::engine::transfer
