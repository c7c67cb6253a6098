#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/relay/relay_counters.hpp"

namespace nuvex::engine::relay {
class Relay;
namespace mtp {
class MtpWorker;
}
}  // namespace nuvex::engine::relay

namespace nuvex::engine::relay::fetcher {

// A handed-out block holds at most this many bytes.
inline constexpr std::size_t kHandOutBytes = 1048576;
// Block lists with larger blocks are refused.
inline constexpr std::uint64_t kMaxBlockSize = 67108864;
// The verified stream's buffer holds a block and this much more.
inline constexpr std::size_t kReceiveSlack = 8388608;

// What the relay workers of one download share: its id, its relay source description and its
// counters.
struct RelayFetchContext {
  std::string download_id;
  json::Value source;
  std::shared_ptr<RelayCounters> counters = std::make_shared<RelayCounters>();
};

// Where a fetcher works: the relay state, the USB worker and the private staging folder
// (relay_staging_folder).
struct FetcherPlace {
  Relay& relay;
  const mtp::MtpWorker& usb;
  std::filesystem::path staging_folder;
};

// The range a relay worker asks for: [start, end) when the end is known.
struct RelayRange {
  bool end_known = true;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// One relayed range: registered with the relay state as a chunk for the phone, received from its
// USB outbox once the phone has it, and handed out only after its SHA-256 digests matched (block by
// block when the phone sent a block list, else the whole chunk, staged in a file first). Every
// failure after the registration gives the range back, at the latest when the fetcher is dropped.
// Used by one relay worker at a time.
class RelayFetcher {
 public:
  // Registers the chunk. Refused, with nothing registered: a stop, an unknown end, the relay off
  // for the download, a chunk size of 0, no usable phone.
  static std::expected<RelayFetcher, records::EngineError> open(const FetcherPlace& place, RelayRange range,
                                                                std::shared_ptr<const RelayFetchContext> context,
                                                                std::uint64_t chunk_size, std::stop_token stop = {});

  RelayFetcher(RelayFetcher&&) noexcept;
  RelayFetcher& operator=(RelayFetcher&&) noexcept;
  // Removes the staged file and, unless the range was committed or given back, releases it:
  // "interrupted while writing" after a handed-out byte, else "the engine released the range".
  ~RelayFetcher();

  // The next verified block (at most 1 MiB), none at the range's end (the chunk is then
  // committed; asking again answers the end again), or the failure. A stop ends the wait with
  // `Paused`; with a bound, the call waits at most that long on the relay's clock and then
  // answers `Timeout`, keeping what arrived so far for the next call. After a give-back the same
  // failure is answered again.
  std::expected<std::optional<std::string>, records::EngineError> next_block(
      std::stop_token stop = {}, std::optional<std::chrono::milliseconds> bound = std::nullopt);

  // Gives the range back for `text`: a verify failure, the release, finished; the error to answer.
  records::EngineError give_back(std::string text);

  std::uint64_t assignment_id() const;
  const std::string& phone_id() const;

 private:
  struct State;
  explicit RelayFetcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace nuvex::engine::relay::fetcher
