/*
 * Reads one flag and, when it is there, replaces the way the global relay starts its USB worker;
 * an unusable address is reported before anything is replaced.
 */
#include "app/testbridge/relay_outbox.hpp"

#include <algorithm>

#include "nuvex-engine/relay/mtp/mtp_worker.hpp"
#include "nuvex-engine/relay/mtp/network_outbox_backend.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::app::testbridge {

std::expected<void, std::string> use_test_bridge_relay_outbox(const std::vector<std::string>& args) {
  auto flag = std::find(args.begin(), args.end(), "--relay-outbox");
  if (flag == args.end()) return {};
  if (std::next(flag) == args.end()) return std::unexpected(std::string("--relay-outbox needs an address"));
  const std::string address = *std::next(flag);
  // This backend is only a trial and is dropped at once; the worker gets its own from the factory
  // below.
  if (auto checked = engine::relay::mtp::make_network_outbox_backend({address}); !checked) {
    return std::unexpected("--relay-outbox: " + checked.error());
  }
  // Both lambdas copy the address, since they may run after this function has returned.
  engine::relay::Relay::global().set_usb_starter([address] {
    engine::relay::mtp::MtpWorkerOptions options;
    options.backend = [address] { return engine::relay::mtp::make_network_outbox_backend({address}); };
    return engine::relay::mtp::start_mtp_worker(std::move(options));
  });
  return {};
}

}  // namespace nuvex::app::testbridge
