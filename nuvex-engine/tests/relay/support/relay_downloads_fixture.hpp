#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::engine::relay::test {

inline constexpr std::uint64_t kMiB = 1048576;

// A relay on a manual clock with downloads whose progress and counters the test moves.
struct RelayDownloads {
  concurrency::ManualClock clock;
  Relay relay{RelayOptions{.clock = &clock}};

  struct Download {
    std::shared_ptr<AtomicProgress> progress = std::make_shared<AtomicProgress>();
    std::shared_ptr<RelayCounters> counters = std::make_shared<RelayCounters>();
  };

  // Begins the download and gives its progress provider and counters.
  Download begin(const std::string& id, std::uint64_t total, std::string file_name = "file.bin") {
    Download d;
    relay.begin_download(id, DownloadStart{std::nullopt, std::move(file_name), total, d.progress, d.counters});
    return d;
  }

  // Opens a lease of [start, end) and gives its assignment id; the queue's receiver is kept.
  std::uint64_t assign(const std::string& id, std::uint64_t start, std::uint64_t end) {
    auto assigned = relay.assign_range(id, json::Object{}, start, end);
    receivers.push_back(std::move(assigned.messages));
    return assigned.assignment_id;
  }

  // An active phone, online and on USB, whose status `text` arrives now; the switch is on.
  void usable_phone(std::string_view text) {
    relay.set_enabled(true);
    auto state = relay.lock_state();
    ActivePhone phone;
    phone.device_id = "phone-a";
    phone.status = PhoneStatus{*json::parse(text), clock.now()};
    state->active_phone = std::move(phone);
    state->presence["phone-a"] = json::Object{};
    state->usb["phone-a"] = "Pixel 8";
  }

  // Replaces the active phone's status with `text`, arriving now.
  void report(std::string_view text) {
    relay.lock_state()->active_phone->status = PhoneStatus{*json::parse(text), clock.now()};
  }

  RelayChunk chunk(const std::string& id, std::uint64_t assignment) {
    return relay.lock_state()->downloads.at(id).chunks.at(assignment);
  }

  std::vector<concurrency::Receiver<RelayChunkMessage>> receivers;
};

}  // namespace nuvex::engine::relay::test
