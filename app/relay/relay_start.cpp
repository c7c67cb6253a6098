/*
 * Gives the relay its account and then starts its service loop. The returned handle owns the loop,
 * so the caller keeps it running by holding on to it.
 */
#include "app/relay/relay_start.hpp"

#include <utility>

#include "app/account/account_service.hpp"
#include "app/account/relay_provider.hpp"
#include "app/relay/log_target.hpp"
#include "app/update/running_version.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/service_loop.hpp"

namespace nuvex::app::relay {

std::optional<RelayLoop> start_relay(engine::relay::Relay& relay, std::shared_ptr<account::AccountState> account,
                                     const account::AccountService& service) {
  // Set before the loop starts, so its first tick already finds the account; a failed start below
  // does not take it back.
  relay.set_account(account::relay_account(std::move(account)));
  engine::relay::service::ServiceLoopOptions options;
  options.app_version = update::running_version();
  options.channel.ca_file = service.ca_file;
  auto started = engine::relay::service::start_relay_service(relay, std::move(options));
  if (!started) {
    log::warn(kRelayLogTarget, "relay service not started", {{"error", started.error()}});
    return std::nullopt;
  }
  return std::move(*started);
}

}  // namespace nuvex::app::relay
