/*
 * Finds out whether another address serves the file being downloaded, by asking it for one byte
 * and reading the total from the 206 answer. The mirror pass does this on a detached thread and
 * marks matching mirrors as verified in the shared HTTP context; the address change does it on its
 * caller's thread and replaces the primary source. Both compare against the context's validators,
 * which must therefore be set beforehand.
 */
#include "nuvex-engine/transfer/mirror_probe.hpp"

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/http/headers/content_range.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"
#include "nuvex-engine/http/range_request.hpp"

namespace nuvex::engine::transfer {

namespace {

constexpr std::string_view mirror_probe_log = "nuvex_engine::http::download";

}  // namespace

std::expected<SourceProbe, records::EngineError> probe_source(const std::shared_ptr<http::HttpContext>& context,
                                                             const std::string& url, std::stop_token stop) {
  http::HttpFetcher fetcher(context, kProbeWorker);
  // The end is exclusive, so {0, 1} asks for the single byte at offset 0.
  auto response = http::send_range(fetcher, http::RequestRange{0, 1}, url, std::nullopt, stop);
  if (!response) return std::unexpected(response.error().error);
  const auto status = response->status();
  if (status == 206) {
    SourceProbe probe;
    if (auto text = http::header_value_text(response->headers(), "Content-Range")) {
      // "bytes 0-0/1000" gives a total of 1000. A missing or unreadable header leaves the total
      // empty without failing the probe; the caller's comparison then decides.
      if (auto range = http::parse_content_range(*text)) probe.total = range->total;
    }
    probe.etag = http::header_value_text(response->headers(), "ETag");
    probe.final_url = response->url();
    return probe;
  }
  if (status == 200) return std::unexpected(records::EngineError::range_not_supported());
  if (status == 401 || status == 407) return std::unexpected(records::EngineError::auth_required());
  return std::unexpected(records::EngineError::http(status));
}

void probe_mirrors(const std::vector<std::string>& mirrors, const std::shared_ptr<http::HttpContext>& context,
                   std::stop_token stop) {
  for (std::size_t i = 0; i < mirrors.size(); ++i) {
    if (stop.stop_requested()) return;
    const auto& mirror = mirrors[i];
    auto probe = probe_source(context, mirror, stop);
    // Checked again because a stop can be what made the probe fail, and that must not be logged as
    // a rejected mirror.
    if (stop.stop_requested()) return;
    if (!probe) {
      log::info(mirror_probe_log, "mirror rejected",
                {{"url", log::redact_url(mirror)}, {"error", records::short_text(probe.error())}});
      continue;
    }
    const auto known = context->validators().total_size;
    // Compares two optionals: a known 1000 against an absent total is a mismatch.
    if (probe->total != known) {
      log::info(mirror_probe_log, "mirror rejected: different size", {{"url", log::redact_url(mirror)}});
      continue;
    }
    // The index refers to the context's own mirror list, so `mirrors` must have the same order as
    // mirror_urls().
    context->sources().mark_verified(i, probe->final_url);
  }
}

void spawn_mirror_probe(std::shared_ptr<http::HttpContext> context, std::shared_ptr<core::JobHandle> job) {
  auto mirrors = context->sources().mirror_urls();
  if (mirrors.empty()) return;
  // The thread may outlast the caller, so the closure shares ownership of the context and the job.
  // If it can't be started, the download goes on with its mirrors unverified.
  auto task = concurrency::spawn_detached(
      "nuvex-mirrors", mirror_probe_log, [context = std::move(context), job = std::move(job), mirrors = std::move(mirrors)] {
        probe_mirrors(mirrors, context, job->stop_token());
      });
  if (!task) log::warn(mirror_probe_log, "mirror probe not started", {{"error", task.error().message}});
}

std::expected<void, records::EngineError> change_address(const std::shared_ptr<http::HttpContext>& context,
                                                         core::JobHandle& job, const std::string& url,
                                                         std::stop_token stop) {
  const auto known = context->validators();
  if (!known.range_support) return std::unexpected(records::EngineError::range_not_supported());
  auto probe = probe_source(context, url, stop);
  if (!probe) return std::unexpected(probe.error());
  if (probe->total != known.total_size) return std::unexpected(records::EngineError::validator_mismatch());
  const auto stored = http::strong_etag(known.etag);
  const auto offered = http::strong_etag(probe->etag);
  // A weak or absent ETag on either side skips this check, and the equal total alone decides.
  if (stored && offered && *stored != *offered) return std::unexpected(records::EngineError::validator_mismatch());
  // The address is replaced before the counter is raised, so whoever sees the new count finds the
  // new address already in place.
  context->sources().replace_primary(url, probe->final_url);
  context->address_counter()->fetch_add(1);
  auto meta = job.lock_meta();
  if (!meta) return std::unexpected(meta.error());
  (*meta)->url = url;
  (*meta)->final_url = probe->final_url;
  return {};
}

segmented::Result<void> HttpAddressChanger::change_address(const std::string& address, std::stop_token stop) {
  auto changed = transfer::change_address(context_, *job_, address, stop);
  // An exchange cut short by a stop is reported as the stop, not as a failure of the new address.
  if (!changed && stop.stop_requested()) return std::unexpected(core::stop_error(job_->stop_reason()));
  return changed;
}

}  // namespace nuvex::engine::transfer
