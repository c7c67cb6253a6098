#pragma once

#include "nuvex-video/records/format.hpp"
#include "nuvex-video/tool_json/raw_format.hpp"

namespace nuvex::video::probe {

// One stream of the tool's dump as the probe keeps it: its protocol (guessed from the address
// when the tool gives none), its kind, cleaned numbers, and whether it is fragmented, protected
// and usable. Never fails; the raw stream's texts are moved out.
records::Format format_from_raw(tool_json::RawFormat raw);

}  // namespace nuvex::video::probe
