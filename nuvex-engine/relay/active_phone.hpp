#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/wire/secret_bytes.hpp"

namespace nuvex::engine::relay {

// A status report the phone sent, with the monotonic instant it arrived.
struct PhoneStatus {
  json::Value report;
  concurrency::Clock::time_point received;
};

// The phone the relay works with.
struct ActivePhone {
  std::string device_id;
  std::string name = "Android phone";
  // The key of the sealed control messages with this phone (32 raw bytes).
  wire::SecretBytes control_key;
  // The highest status sequence number accepted from the phone.
  std::uint64_t highest_status_seq = 0;
  std::optional<PhoneStatus> status;
  std::optional<std::chrono::system_clock::time_point> online_since;
};

}  // namespace nuvex::engine::relay
