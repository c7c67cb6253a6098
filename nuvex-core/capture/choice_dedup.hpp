#pragma once

#include "nuvex-base/json/value.hpp"

namespace nuvex::core::capture {

// The quality choices of a probe result as the browser extension's summary lists them: audio
// choices all stay; of the other choices only the first with each key of (height, frame rate
// rounded to whole frames, hdr) stays, so 29.97 and 30 fps at one height are one entry. A part
// that is missing or of another JSON kind counts as absent in the key; a value that is not an
// object has the key of three absent parts.
json::Array dedup_choices(const json::Array& choices);

}  // namespace nuvex::core::capture
