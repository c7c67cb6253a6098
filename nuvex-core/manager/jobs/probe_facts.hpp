#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

// What a probe of a link finds, without the probe itself (probe_link.hpp), so that the records
// can be named where the engine is not.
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

}  // namespace nuvex::core::manager::jobs
