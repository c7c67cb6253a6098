#pragma once

#include <expected>
#include <functional>
#include <stop_token>
#include <string>

#include "nuvex-base/concurrency/spawn.hpp"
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

// Starts the loop on its own thread "vandu-relay", owned by the task it gives: dropping the task
// (or its `request_stop`) ends the loop, and the drop waits for the thread. The failure's text
// when no thread could be started.
std::expected<concurrency::ScopedTask<void>, std::string> start_relay_service(Relay& relay, ServiceLoopOptions options);

}  // namespace nuvex::engine::relay::service
