#pragma once

#include <memory>
#include <optional>

#include "nuvex-base/concurrency/spawn.hpp"

namespace nuvex::engine::relay {
class Relay;
}

namespace nuvex::app::account {
class AccountState;
struct AccountService;
}  // namespace nuvex::app::account

// How a run brings the phone relay up: the program's setup and vandu-invoke alike.
namespace nuvex::app::relay {

// The relay's service loop of a run; dropping it stops the loop and waits for its thread.
using RelayLoop = concurrency::ScopedTask<void>;

// Gives `relay` the account's provider (which loads the stored "relay-enabled"), then starts the
// service loop on its thread, its channels trusting `service`'s CA file when it names one and its
// presence carrying the running version. Nothing else starts here: the USB worker starts on first
// use, the realtime channel on the loop's first signed-in tick. None (logged) when no thread could
// be started; the relay keeps its account all the same.
std::optional<RelayLoop> start_relay(engine::relay::Relay& relay, std::shared_ptr<account::AccountState> account,
                                     const account::AccountService& service);

}  // namespace nuvex::app::relay
