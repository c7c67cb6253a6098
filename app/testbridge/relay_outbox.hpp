#pragma once

#include <expected>
#include <string>
#include <vector>

namespace nuvex::app::testbridge {

// `--relay-outbox URL`: the run's USB worker reads the phone's outbox that the simulated phone
// serves at URL (testing/relay_phone/outbox.mjs) instead of the cable. Only loopback http
// addresses are taken; the failure names the address. Without the flag nothing changes.
std::expected<void, std::string> use_test_bridge_relay_outbox(const std::vector<std::string>& args);

}  // namespace nuvex::app::testbridge
