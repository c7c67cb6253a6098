#pragma once

#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::engine::segmented {

// One range of a resume state: the bytes from start up to pos are in the part file.
using SegmentState = records::SegmentState;

}  // namespace nuvex::engine::segmented
