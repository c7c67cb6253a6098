/*
 * Passes a new address to an engine job, either on the calling thread or on a detached one.
 * Callers get no result: a failure ends in the log.
 */
#include "nuvex-core/manager/jobs/address_change.hpp"

#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::core::manager::jobs {

void send_address_change(const std::shared_ptr<engine::core::JobHandle>& job, std::string url) {
  auto answer = job->change_url(std::move(url));
  if (!answer) log::warn(kLogTarget, "change url: " + engine::records::error_explanation(answer.error()));
}

void spawn_address_change(std::shared_ptr<engine::core::JobHandle> job, std::string url) {
  // The closure owns the job reference and the address, since the caller may return before it
  // runs; it is mutable so that the address can be moved on.
  auto started = concurrency::spawn_detached("nuvex-url-change", kLogTarget,
                                             [job = std::move(job), url = std::move(url)]() mutable {
                                               send_address_change(job, std::move(url));
                                             });
  if (!started) log::warn(kLogTarget, "change url: " + started.error().message);
}

}  // namespace nuvex::core::manager::jobs
