#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/manager/jobs/link_record.hpp"
#include "nuvex-core/manager/jobs/probe_facts.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/core/engine.hpp"

namespace nuvex::core::manager::jobs {

struct ProbeOptions {
  std::chrono::nanoseconds deadline = std::chrono::seconds(20);
  const concurrency::Clock* clock = &concurrency::steady_clock();  // the deadline runs on it
  // Raised by the caller: the request is abandoned at once, as at the deadline.
  std::stop_token stop{};
};

// Asks the server about a link before it becomes an item: one first request through the engine
// (request_for_capture with the settings' proxy and HTTP version), expecting a file when the
// link's file name has a known file extension. Blocks the caller until the answer or the
// deadline, which abandons the request. Failures: "Invalid address" when no request can be built
// (nothing is sent), "The server did not answer in time" at the deadline, otherwise the engine
// error's explanation.
std::expected<ProbeFacts, ProbeFailure> probe_link(const engine::core::Engine& engine, const LinkRecord& link,
                                                   const settings::Settings& settings,
                                                   const ProbeOptions& options = {});

}  // namespace nuvex::core::manager::jobs
