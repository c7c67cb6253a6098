#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/segmented/supervisor.hpp"

// The download's other sources: the one-byte probe of a source, the probe of the mirrors that
// verifies the ones serving the same size, and the change of a running download's address.
namespace nuvex::engine::transfer {

// The worker number of probe fetchers (the largest 32-bit value; never a worker's).
inline constexpr std::uint32_t kProbeWorker = 4'294'967'295u;

struct SourceProbe {
  std::optional<std::uint64_t> total;
  std::optional<std::string> etag;
  std::string final_url;
  bool operator==(const SourceProbe&) const = default;
};

// Asks `url` for its first byte (the window's first byte with a window) with a fetcher of its
// own: 206 gives the total and ETag; 200 RangeNotSupported; 401/407 AuthRequired; any other
// status Http.
std::expected<SourceProbe, records::EngineError> probe_source(const std::shared_ptr<http::HttpContext>& context,
                                                             const std::string& url, std::stop_token stop = {});

// Probes each mirror in order and marks verified those whose total equals the known size (both
// absent also counts). Rejections are logged ("mirror rejected", "mirror rejected: different
// size"). A stop ends it at once; the mirrors not yet probed stay unverified.
void probe_mirrors(const std::vector<std::string>& mirrors, const std::shared_ptr<http::HttpContext>& context,
                   std::stop_token stop);

// Starts probe_mirrors on a detached thread when the context lists any mirror.
void spawn_mirror_probe(std::shared_ptr<http::HttpContext> context, std::shared_ptr<core::JobHandle> job);

// Takes a new address for a running download once it proves to serve the same file: range
// support required (RangeNotSupported, nothing sent), the same total and, when both are strong,
// the same ETag (ValidatorMismatch). Then the primary source, the address counter and the job's
// url and final_url change together.
std::expected<void, records::EngineError> change_address(const std::shared_ptr<http::HttpContext>& context,
                                                         core::JobHandle& job, const std::string& url,
                                                         std::stop_token stop = {});

// The supervisor's address changer for an HTTP download.
class HttpAddressChanger final : public segmented::AddressChanger {
 public:
  HttpAddressChanger(std::shared_ptr<http::HttpContext> context, std::shared_ptr<core::JobHandle> job)
      : context_(std::move(context)), job_(std::move(job)) {}
  segmented::Result<void> change_address(const std::string& address, std::stop_token stop) override;

 private:
  std::shared_ptr<http::HttpContext> context_;
  std::shared_ptr<core::JobHandle> job_;
};

}  // namespace nuvex::engine::transfer
