#pragma once

#include <string>

namespace bench_tool_json {

// Times the three stages of a probe of `text` in this process: the reading into the info record
// (info_record_from_text), the building of the probe from it (probe_from_raw, the rest of
// probe_from_ytdlp_json) and its writing as a value (Probe::to_value), `repeats` times a round.
// Prints each round and the medians; true when building and writing together take at most half
// the reading's time.
bool probe_building_holds(const char* name, const std::string& text, int repeats, int rounds);

}  // namespace bench_tool_json
