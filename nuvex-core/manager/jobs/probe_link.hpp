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
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/core/engine.hpp"

namespace nuvex::core::manager::jobs {

// What lies behind a link, from its first response.
struct ProbeFacts {
  std::optional<std::uint64_t> total;
  std::string final_url;  // after redirects
  std::string file_name;  // the engine's choice from the answer's name, address and type
  std::optional<std::string> content_type;
  bool accepts_ranges = false;  // the answer proved that byte ranges work
  bool operator==(const ProbeFacts&) const = default;
};

// Why a link cannot be probed: the text for the user, and two hints for the capture flow.
struct ProbeFailure {
  std::string message;
  bool browser_only = false;       // the server answers a browser only (a page, a check, 403)
  bool needs_credentials = false;  // the server asked for a login
  bool operator==(const ProbeFailure&) const = default;
};

// What a probe gives: the facts of the first response, or why there are none.
using ProbeOutcome = std::expected<ProbeFacts, ProbeFailure>;
// The outcome of a quick check of a link: none when no check was made or none answered in time.
using LinkCheck = std::optional<ProbeOutcome>;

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
