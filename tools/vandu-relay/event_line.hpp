#pragma once

#include <string>

#include "nuvex-engine/relay/realtime/realtime_event.hpp"

namespace nuvex::tools::relay {

// One channel event as a JSON line: {"event":"joined"}, {"event":"broadcast","name":..,
// "payload":..}, {"event":"presence_state"|"presence_join","entries":[{"key":..,"meta":..}]},
// {"event":"presence_leave","keys":[..]}, {"event":"closed","text":..}.
std::string event_line(const engine::relay::realtime::RealtimeEvent& event);

}  // namespace nuvex::tools::relay
