#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::engine::relay {

// The phone's finished chunk waits in its USB outbox: `name` is the chunk file's object id.
struct Staged {
  std::string name;
  std::string sha256;
  std::uint64_t block_size = 0;
  std::optional<std::vector<std::string>> blocks;
  std::uint64_t length = 0;
};

// The range went back to the computer, for `reason`.
struct HandedBack {
  std::string reason;
};

// What the relay state tells the fetcher of one lease.
using RelayChunkMessage = std::variant<Staged, HandedBack>;

// Each assignment's queue holds this many messages; the relay only ever tries to send.
inline constexpr std::size_t kChunkQueueCapacity = 4;

// One open assignment of a range to the phone.
struct RelayLease {
  explicit RelayLease(concurrency::Sender<RelayChunkMessage> sender) : queue(std::move(sender)) {}

  std::string phase = "assigned";  // the chunk's phase as the phone last reported it
  concurrency::Clock::time_point assigned_at{};
  concurrency::Clock::time_point last_progress_at{};
  std::optional<concurrency::Clock::time_point> last_listed_at;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t downloaded = 0;  // the highest byte count the phone reported
  concurrency::Sender<RelayChunkMessage> queue;
  bool picked_up = false;  // the loop found the chunk in the outbox and sent it on
};

}  // namespace nuvex::engine::relay
