/*
 * Tries a link once, within a time limit, and reports what the server answered. The calling thread
 * sets a deadline, starts the probe on a second thread and waits on a oneshot channel for its
 * outcome. Whichever way the wait ends, the second thread is joined before the call returns, since
 * it uses the Core's clock by reference.
 */
#include "nuvex-core/manager/capture/quick_probe_link.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"

namespace nuvex::core::manager::capture {

namespace {

using core::kLogTarget;

bool worth_probing(const NewDownload& download) {
  return download.is_get() && (download.url.starts_with("https://") || download.url.starts_with("http://"));
}

void log_outcome(const jobs::ProbeOutcome& outcome) {
  if (!outcome) {
    log::info(kLogTarget, fmt::format("link tried: {}", outcome.error().message));
    return;
  }
  const std::string size = outcome->total ? std::to_string(*outcome->total) : std::string("?");
  log::info(kLogTarget, fmt::format("link tried: {} bytes, {}", size, outcome->content_type.value_or("no type")));
}

}  // namespace

jobs::LinkCheck quick_probe_link(const core::Core& core, const NewDownload& download,
                                 const settings::Settings& settings) {
  if (!worth_probing(download)) return std::nullopt;
  const concurrency::Clock& clock = core.clock();
  const auto limit = core.capture().limits().link_check;
  // Fixed before the thread is started, so the time that takes counts towards the limit.
  const auto deadline = clock.now() + std::chrono::duration_cast<concurrency::Clock::duration>(limit);

  auto [reply, answer] = concurrency::make_oneshot<jobs::ProbeOutcome>();
  // The probe runs on a thread of its own that this call ends before it returns: at the limit
  // its stop abandons the request, so the join does not wait for the server.
  auto probe = concurrency::spawn_scoped(
      "link check", kLogTarget,
      [engine = core.engine(), link = link_record(download, download.file_name), settings, &clock,
       reply = std::move(reply)](std::stop_token stop) mutable {
        (void)reply.send(jobs::probe_link(*engine, link, settings, {.clock = &clock, .stop = std::move(stop)}));
      });
  // A thread that could not start is treated like no answer: logged, and the result is none.
  if (!probe) {
    log::warn(kLogTarget, "link tried: " + probe.error().message);
    return std::nullopt;
  }
  auto outcome = answer.recv_until(clock, deadline);
  // This is a failure of the wait, not of the probe: the deadline passed, or the sender went away
  // without sending.
  if (!outcome) {
    // The stop has to come before the wait; the other way round, the join would last until the
    // probe ended by itself. An answer that arrives in between is dropped.
    probe->request_stop();
    (void)probe->wait();
    log::info(kLogTarget, outcome.error() == concurrency::WaitError::timed_out
                              ? "link tried: no answer in time"
                              : "link tried: the check ended without an answer");
    return std::nullopt;
  }
  (void)probe->wait();
  log_outcome(*outcome);
  // A probe that failed is an answer too, so callers must tell none, a failure and facts apart.
  return std::move(*outcome);
}

}  // namespace nuvex::core::manager::capture
