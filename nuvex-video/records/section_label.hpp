#pragma once

#include <string>

#include "nuvex-video/records/section.hpp"

namespace nuvex::video::records {

// The label of one bound: "1h02m03s", "1m05s", "5s" (rounded to whole seconds, halves away from
// zero; negative and NaN as 0, saturating at the top of u64).
std::string duration_label(double seconds);

// " (1m05s–1h02m03s)": a leading space, then both bounds' labels joined by an en dash, for
// appending right after a title or file-name stem.
std::string section_label(const Section& section);

// Plain seconds for the video tool's section argument: three decimals, trailing zeros and dot
// dropped ("83", "1.5", "12.346"; negative and NaN as "0").
std::string section_seconds_text(double seconds);

}  // namespace nuvex::video::records
