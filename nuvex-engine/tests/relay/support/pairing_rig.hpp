#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/wire/channel_sink.hpp"
#include "nuvex-engine/relay/wire/key_agreement.hpp"
#include "support/memory_account.hpp"

namespace nuvex::engine::relay::test {

// A broadcast the relay queued.
struct SentMessage {
  std::string event;
  json::Value payload;
};

// The relay on a manual clock, an account in memory ("pc-device") and a channel that records
// what is sent; `channel_open` false stands for no channel handle.
struct PairingRig {
  concurrency::ManualClock clock;
  std::chrono::system_clock::time_point wall = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'767'000'000'000));
  Relay relay{RelayOptions{.clock = &clock, .wall = [this] { return wall; }}};
  MemoryAccount account;
  bool channel_open = true;
  std::vector<SentMessage> sent;

  wire::ChannelSink sink();
  void start_pairing();
  void deliver(std::string_view event, json::Value payload);
  void build_sync();

  // A device online on the channel with this presence record, and on USB when `usb`.
  void online(const std::string& id, json::Value presence, bool usb);
  // Stores the known phones list and a pair key per phone (none: no key stored).
  void know(const std::vector<std::pair<std::string, std::optional<std::string>>>& phones);

  std::optional<wire::PendingPairing> pending();
};

// The pending pairing without its private key (which cannot be copied), for the tests to look at.
std::optional<wire::PendingPairing> pending_copy(Relay& relay);

// The phone's side of one pairing, from the computer's "pair_req".
struct PhoneSide {
  std::string id;
  wire::EphemeralKey key;
  std::string public_key;
  std::string nonce;

  static PhoneSide make(std::string id, std::string nonce = "phone-nonce");
  // The "pair_resp" payload answering `request` (its "pub" and "nonce" as given unless replaced).
  json::Value response(const json::Value& request) const;
  // What the phone derives from `request`: the code and the control key.
  std::string code(const json::Value& request) const;
  std::string control_key(const json::Value& request) const;
};

}  // namespace nuvex::engine::relay::test
