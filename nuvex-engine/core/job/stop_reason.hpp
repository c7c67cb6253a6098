#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "nuvex-base/concurrency/stop_source.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::core {

// Why a job was asked to stop. The values are stable; 255 stands for "no stop requested" where a
// byte is stored.
enum class StopReason : std::uint8_t {
  Abort = 0,
  Cancel = 1,
  Pause = 2,
  None = 255,
};

std::string_view stop_reason_name(StopReason reason);

// The reason kept when a stop is requested again: a pause never replaces a request already made,
// a cancel is never replaced, anything replaces a pause or an abort.
StopReason combine_stop_reasons(std::optional<StopReason> stored, StopReason requested);

// The stop signal of a job and of the transfer under it, carrying the reason.
using JobStopSource = concurrency::StopSource<StopReason>;

// A job's stop source with the combine rule above.
JobStopSource make_job_stop_source();

// The stored reason, None when no stop was requested.
StopReason reason_or_none(std::optional<StopReason> reason);

// The error an operation ends with when a stop ends it: Paused for Pause or no reason, Cancelled
// for Abort and Cancel.
records::EngineError stop_error(StopReason reason);

}  // namespace nuvex::engine::core
