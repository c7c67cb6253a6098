#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-engine/relay/mtp/mtp_backend.hpp"

namespace nuvex::engine::relay::mtp {

struct NetworkOutboxOptions {
  // One read of an answer: the head, or the next piece of a body.
  std::chrono::nanoseconds read_timeout = std::chrono::seconds(30);
};

// A stand-in for the cable: phones whose storage a program on this computer serves over HTTP
// (testing/relay_phone/outbox.mjs), one address per device, which is also the device's id.
//   GET /device          {"name": text}; any other answer: the device is not attached
//   GET /children/<id>   [{"id": text, "name": text (absent when unreadable), "size": number}]
//                        for the object <id> (percent-encoded; "DEVICE" lists the storages)
//   GET /object/<id>     the object's bytes
// Only http addresses of a loopback host are taken: on a network any host could pose as the
// outbox, and the chunks' digests come from that same outbox.
std::expected<std::unique_ptr<MtpBackend>, std::string> make_network_outbox_backend(
    const std::vector<std::string>& addresses, NetworkOutboxOptions options = {});

}  // namespace nuvex::engine::relay::mtp
