#include "nuvex-core/manager/jobs/probe_link.hpp"

#include <atomic>
#include <utility>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"
#include "nuvex-core/manager/jobs/capture_request.hpp"
#include "nuvex-core/manager/placement/extension.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/http/probe.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::records::EngineError;
using engine::records::EngineErrorKind;

constexpr std::string_view kInvalidAddress = "Invalid address";
constexpr std::string_view kNoAnswerInTime = "The server did not answer in time";

ProbeFailure failure_of(const EngineError& error) {
  const auto* http = error.get<engine::records::engine_error::Http>();
  return ProbeFailure{
      .message = engine::records::error_explanation(error),
      .browser_only = error.is(EngineErrorKind::WebPage) || error.is(EngineErrorKind::BrowserCheck) ||
                      (http != nullptr && http->status == 403),
      .needs_credentials = error.is(EngineErrorKind::AuthRequired),
  };
}

ProbeFacts facts_of(engine::http::RemoteInfo info) {
  return ProbeFacts{.total = info.total,
                    .final_url = std::move(info.final_url),
                    .file_name = std::move(info.file_name),
                    .content_type = std::move(info.content_type),
                    .accepts_ranges = info.ranged};
}

bool ended_by_stop(const EngineError& error) {
  return error.is(EngineErrorKind::Cancelled) || error.is(EngineErrorKind::Paused);
}

}  // namespace

std::expected<ProbeFacts, ProbeFailure> probe_link(const engine::core::Engine& engine, const LinkRecord& link,
                                                   const settings::Settings& settings,
                                                   const ProbeOptions& options) {
  auto request = request_for_capture(link, settings);
  if (!request) return std::unexpected(ProbeFailure{.message = std::string(kInvalidAddress)});
  if (link.file_name) request->expect_file = placement::has_known_file_extension(*link.file_name);
  const std::string shown_url = log::redact_url(request->url);

  const engine::core::JobStopSource stop = engine::core::make_job_stop_source();
  std::atomic<bool> timed_out{false};
  const concurrency::Clock& clock = *options.clock;
  const auto deadline = clock.now() + std::chrono::duration_cast<concurrency::Clock::duration>(options.deadline);
  auto watcher = concurrency::spawn_scoped("probe deadline", kLogTarget, [&](std::stop_token own) {
    if (concurrency::sleep_until(clock, deadline, own)) {
      timed_out.store(true);
      stop.request_stop(engine::core::StopReason::Cancel);
    }
  });
  if (!watcher) {
    log::error(kLogTarget, "probe not started", {{"url", shown_url}, {"error", watcher.error().message}});
    return std::unexpected(failure_of(EngineError::internal(watcher.error().message)));
  }

  std::stop_callback on_caller_stop(options.stop, [&stop] { stop.request_stop(engine::core::StopReason::Cancel); });
  auto info = engine::http::probe(engine, *request, stop);
  watcher->request_stop();
  (void)watcher->wait();

  if (info) {
    log::debug(kLogTarget, "link probed", {{"url", shown_url}, {"final_url", log::redact_url(info->final_url)}});
    return facts_of(std::move(*info));
  }
  if (timed_out.load() && ended_by_stop(info.error())) {
    log::info(kLogTarget, "probe timed out", {{"url", shown_url}});
    return std::unexpected(ProbeFailure{.message = std::string(kNoAnswerInTime)});
  }
  log::info(kLogTarget, "probe failed", {{"url", shown_url}, {"error", engine::records::short_text(info.error())}});
  return std::unexpected(failure_of(info.error()));
}

}  // namespace nuvex::core::manager::jobs
