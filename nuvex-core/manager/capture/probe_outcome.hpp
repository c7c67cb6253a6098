#pragma once

#include <expected>

#include "nuvex-core/manager/jobs/probe_facts.hpp"

namespace nuvex::core::manager::capture {

// What probing one link gave: the facts of its first answer (size, final address, the server's
// name, type, resumable), or the failure with its text and its needs-credentials flag.
using ProbeOutcome = std::expected<jobs::ProbeFacts, jobs::ProbeFailure>;

}  // namespace nuvex::core::manager::capture
