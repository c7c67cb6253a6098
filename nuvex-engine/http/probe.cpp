/*
 * Asks a link for its size, name and other facts without starting a download. `probe` finds the
 * source kind from the URL, then either runs `probe_http` or calls the function installed for that
 * kind in a process-wide, lock-guarded table. `probe_http` builds a context and fetcher for this
 * one call and hands the work to `open`. `probe_http_once` takes the same HTTP path but keeps the
 * retry class, which `probe` drops, and does not consult the table.
 */
#include "nuvex-engine/http/probe.hpp"

#include <array>
#include <string_view>

#include "nuvex-engine/core/address_text.hpp"
#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/http/opening_request.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/records/guarded.hpp"

namespace nuvex::engine::http {

using records::EngineError;

namespace {

// One probe of an HTTP(S) link; `Stop` is the job's stop source or a plain stop token, as `open`
// takes either. A server's status names the address asked.
template <typename Stop>
std::expected<RemoteInfo, FetchError> probe_http(const core::Engine& engine, const records::DownloadRequest& request,
                                                 const Stop& stop) {
  auto context = HttpContext::create(engine, request, request.url, std::nullopt);
  if (!context) return std::unexpected(FetchError{std::move(context.error()), std::nullopt, RetryClass::Permanent});
  HttpFetcher fetcher(*context, 0);
  const std::uint64_t first_size = engine.request_sizes(request.max_request_size).initial;
  // Only GET starts with a range; a request with another method asks for the whole file at once.
  const bool ranged = request.method == records::HttpMethod::Get;
  // The type of `stop` picks the overload: a job's stop source can end in `Paused` or `Cancelled`,
  // a plain token only in `Paused`.
  auto opened = open(fetcher, first_size, ranged, stop);
  if (!opened) {
    // Only the inner error is replaced, so the retry class and any Retry-After reach the caller of
    // `probe_http_once` as `open` set them.
    opened.error().error = core::naming_address(std::move(opened.error().error), request.url);
    return std::unexpected(std::move(opened.error()));
  }
  RemoteInfo info = std::move(opened->info);
  const auto& own_name = request.destination.file_name;
  if (own_name && !detail::trim(*own_name).empty()) info.file_name = naming::sanitize_file_name(*own_name);
  return info;  // the response is dropped unread here, then the fetcher and the context
}

// The link probes kinds other than HTTP installed, by kind.
records::Guarded<std::array<LinkProbe, 3>>& installed_probes() {
  // Built on the first call, so a probe can be installed during static initialisation of another
  // source file. The slot index is the kind's enum value, which must stay below 3; a kind with a
  // higher value needs a larger array.
  static records::Guarded<std::array<LinkProbe, 3>> probes("link probe lock");
  return probes;
}

}  // namespace

// Installing an empty function takes a kind's probe out again, since `probe` treats an empty slot
// as none installed.
void install_link_probe(core::SourceKindId kind, LinkProbe probe) {
  if (kind == core::SourceKindId::Http) return;
  (void)installed_probes().with([&](std::array<LinkProbe, 3>& probes) {
    probes[static_cast<std::size_t>(kind)] = std::move(probe);
  });
}

std::expected<RemoteInfo, EngineError> probe(const core::Engine& engine, const records::DownloadRequest& request,
                                             const core::JobStopSource& stop) {
  auto kind = core::source_kind_for(core::TransferShape::Segmented, request.url);
  if (!kind) return std::unexpected(std::move(kind.error()));
  if ((*kind)->id == core::SourceKindId::Http) {
    auto info = probe_http(engine, request, stop);
    if (!info) return std::unexpected(std::move(info.error().error));
    return std::move(*info);
  }
  // The lambda returns a copy of the function, so the probe itself runs after the lock is
  // released: a slow server does not hold up other probes, and a replacement made meanwhile does
  // not affect this call.
  auto installed = installed_probes().with(
      [&](const std::array<LinkProbe, 3>& probes) { return probes[static_cast<std::size_t>((*kind)->id)]; });
  if (!installed) return std::unexpected(std::move(installed.error()));
  if (*installed) return (*installed)(engine, request, stop);
  auto address = core::parse_address(request.url);
  if (!address) return std::unexpected(std::move(address.error()));
  return std::unexpected(core::ftp_not_available(*address));
}

std::expected<RemoteInfo, EngineError> probe(const core::Engine& engine, const records::DownloadRequest& request) {
  // The caller gets no handle on this fresh stop source, so it cannot stop the probe.
  return probe(engine, request, core::make_job_stop_source());
}

std::expected<RemoteInfo, FetchError> probe_http_once(const core::Engine& engine,
                                                      const records::DownloadRequest& request, std::stop_token stop) {
  auto kind = core::source_kind_for(core::TransferShape::Segmented, request.url);
  if (!kind) return std::unexpected(FetchError{std::move(kind.error()), std::nullopt, RetryClass::Permanent});
  if ((*kind)->id != core::SourceKindId::Http) {
    return std::unexpected(FetchError{
        records::EngineError::unsupported(core::address_fault("not an HTTP(S) address", request.url)), std::nullopt,
        RetryClass::Permanent});
  }
  return probe_http(engine, request, stop);
}

}  // namespace nuvex::engine::http
