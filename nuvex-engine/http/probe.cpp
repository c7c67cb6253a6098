#include "nuvex-engine/http/probe.hpp"


#include <string_view>

#include "nuvex-engine/core/address_text.hpp"
#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/http/opening_request.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::engine::http {

using records::EngineError;

namespace {

std::expected<RemoteInfo, EngineError> probe_http(const core::Engine& engine, const records::DownloadRequest& request,
                                                  const core::JobStopSource& stop) {
  auto context = HttpContext::create(engine, request, request.url, std::nullopt);
  if (!context) return std::unexpected(std::move(context.error()));
  HttpFetcher fetcher(*context, 0);
  const std::uint64_t first_size = engine.request_sizes(request.max_request_size).initial;
  const bool ranged = request.method == records::HttpMethod::Get;
  auto opened = open(fetcher, first_size, ranged, stop);
  if (!opened) return std::unexpected(std::move(opened.error().error));
  RemoteInfo info = std::move(opened->info);
  const auto& own_name = request.destination.file_name;
  if (own_name && !detail::trim(*own_name).empty()) info.file_name = naming::sanitize_file_name(*own_name);
  return info;  // the response is dropped unread here, then the fetcher and the context
}

}  // namespace

std::expected<RemoteInfo, EngineError> probe(const core::Engine& engine, const records::DownloadRequest& request,
                                             const core::JobStopSource& stop) {
  auto kind = core::source_kind_for(core::TransferShape::Segmented, request.url);
  if (!kind) return std::unexpected(std::move(kind.error()));
  if ((*kind)->id == core::SourceKindId::Http) return probe_http(engine, request, stop);
  auto address = core::parse_address(request.url);
  if (!address) return std::unexpected(std::move(address.error()));
  return std::unexpected(core::ftp_not_available(*address));
}

std::expected<RemoteInfo, EngineError> probe(const core::Engine& engine, const records::DownloadRequest& request) {
  return probe(engine, request, core::make_job_stop_source());
}

}  // namespace nuvex::engine::http
