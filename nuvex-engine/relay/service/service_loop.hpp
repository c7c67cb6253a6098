#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "nuvex-engine/relay/netinfo/pc_network.hpp"
#include "nuvex-engine/relay/realtime/realtime_channel.hpp"

namespace nuvex::engine::relay {
class Relay;
}

namespace nuvex::engine::relay::service {

struct ServiceLoopOptions {
  // The program's version, tracked in this computer's presence record.
  std::string app_version;
  // How channels are opened (trusted roots, step bounds, their clock).
  realtime::ChannelOptions channel{};
  // This computer's network facts (none: read from the kernel).
  std::function<netinfo::PcNetwork()> read_network{};
  // Observer (tests): told at the end of each tick, before its wait.
  std::function<void()> on_tick{};
};

// The relay's background loop: keeps the realtime channel open and its token fresh while an
// account is signed in, refreshes the network facts, scans USB, completes pairings, sends the
// coordination message, picks finished chunks up and runs the liveness pass, one tick at a time
// on the relay's clock. A second call on the same relay returns at once; otherwise it runs until
// `stop` is asked, and then ends the channel event tasks it started before returning.
void relay_service_loop(Relay& relay, ServiceLoopOptions options, std::stop_token stop);

// Starts the loop on its own detached thread "vandu-relay" for the life of the process; false
// when no thread could be started.
bool start_relay_service(Relay& relay, ServiceLoopOptions options);

}  // namespace nuvex::engine::relay::service
