#pragma once

#include "nuvex-engine/core/job/output_hooks.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "nuvex-engine/storage/prepare_output.hpp"

namespace nuvex::engine::transfer {

// The part-file step of `prepare_output` that tells `hooks.part_file` of each part file about to
// be created: `facts` (kind, addresses, size and validators of the first answer) with the final
// and part path filled in, no segments and not resumable. Empty when the caller gave no hook.
storage::BeforePartFile part_file_notice(const core::OutputHooks& hooks, records::ResumeState facts);

}  // namespace nuvex::engine::transfer
