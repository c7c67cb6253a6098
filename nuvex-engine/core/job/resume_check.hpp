#pragma once

#include <expected>

#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::engine::core {

// Whether a saved resume state may be trusted: a known layout version; for a stream, its work
// folder; for a resumable file, a size and segments that tile [0, size) with start <= pos <= end;
// for a file, a part file of the expected length. The first broken condition gives
// InvalidResumeState with its message. Reads the disk, never changes it.
std::expected<void, records::EngineError> validate_resume_state(const records::ResumeState& state);

}  // namespace nuvex::engine::core
