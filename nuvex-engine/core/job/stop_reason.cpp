/*
 * Names stop reasons, merges repeated stop requests and maps the final reason to an error; the
 * merge function is handed to the stop source when that is made.
 */
#include "nuvex-engine/core/job/stop_reason.hpp"

namespace nuvex::engine::core {

std::string_view stop_reason_name(StopReason reason) {
  switch (reason) {
    case StopReason::Abort: return "abort";
    case StopReason::Cancel: return "cancel";
    case StopReason::Pause: return "pause";
    case StopReason::None: return "none";
  }
  return "none";
}

StopReason combine_stop_reasons(std::optional<StopReason> stored, StopReason requested) {
  // A stored None counts as no request, so even a pause replaces it.
  if (!stored || *stored == StopReason::None) return requested;
  if (requested == StopReason::Pause) return *stored;
  if (*stored == StopReason::Cancel) return StopReason::Cancel;
  // Cancel then Abort stays Cancel above, while Abort then Cancel becomes Cancel here.
  return requested;
}

JobStopSource make_job_stop_source() { return JobStopSource(&combine_stop_reasons); }

StopReason reason_or_none(std::optional<StopReason> reason) { return reason.value_or(StopReason::None); }

records::EngineError stop_error(StopReason reason) {
  if (reason == StopReason::Abort || reason == StopReason::Cancel) return records::EngineError::cancelled();
  return records::EngineError::paused();
}

}  // namespace nuvex::engine::core
