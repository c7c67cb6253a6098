#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/relay/fetcher/chunk_digest.hpp"
#include "nuvex-engine/relay/fetcher/relay_fetcher.hpp"
#include "nuvex-engine/relay/fetcher/staging_folder.hpp"
#include "nuvex-engine/relay/mtp/usb_records.hpp"
#include "nuvex-engine/relay/relay_lease.hpp"

namespace nuvex::engine::relay::fetcher::detail {

using Instant = concurrency::Clock::time_point;
using Block = std::expected<std::optional<std::string>, records::EngineError>;

// The chunk checked block by block while it arrives; nothing touches the disk. The buffer holds
// the bytes from `head` on: the block being handed out first, then what arrived after it.
struct VerifiedStream {
  explicit VerifiedStream(concurrency::Receiver<mtp::ReadEntry> from) : pieces(std::move(from)) {}
  concurrency::Receiver<mtp::ReadEntry> pieces;
  std::string buffer;
  std::size_t head = 0;
  std::uint64_t block_size = 0;
  std::vector<std::string> blocks;
  std::size_t next_index = 0;
  ChunkDigest whole;
  std::uint64_t received = 0;
  bool ended = false;
  std::size_t waiting = 0;      // bytes of the verified block at `head` not handed out yet
  Instant requested_at{};
  std::string expected;
};

// The chunk copied into a staging file and checked whole, then read back from the file.
struct StagedChunk {
  StagedChunk(StagedFile into, concurrency::Receiver<mtp::ReadEntry> from) : file(std::move(into)), pieces(std::move(from)) {}
  StagedFile file;
  concurrency::Receiver<mtp::ReadEntry> pieces;
  ChunkDigest digest;
  std::uint64_t received = 0;
  std::uint64_t usb_nanos = 0;
  Instant requested_at{};
  std::string expected;
  bool verified = false;
  std::uint64_t served = 0;  // bytes read back so far
};

using ChunkSource = std::variant<std::monostate, VerifiedStream, StagedChunk>;

struct FetcherFields {
  explicit FetcherFields(concurrency::Receiver<RelayChunkMessage> queue) : messages(std::move(queue)) {}
  Relay* relay = nullptr;
  const mtp::MtpWorker* usb = nullptr;
  std::filesystem::path staging_folder;
  std::string phone_id;
  std::string download_id;
  ChunkSource source;
  Instant opened_at{};
  std::optional<Instant> last_delivery;
  std::shared_ptr<const RelayFetchContext> context;
  concurrency::Receiver<RelayChunkMessage> messages;
  std::uint64_t assignment_id = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t delivered = 0;
  bool finished = false;
  bool committed = false;
  std::optional<records::EngineError> failure;  // what a given-back fetcher answers again

  std::uint64_t length() const { return end - start; }
  RelayCounters& counters() const { return *context->counters; }
  const concurrency::Clock& clock() const;
  Instant now() const;
  records::EngineError give_back(std::string text);
  // Hands out up to 1 MiB of `bytes`: delivered bytes and the last delivery move.
  std::string hand_out(std::string_view bytes);
  // The end of the range: commits once.
  Block finish_range();
  // Bytes from the phone: the relay-wide count and the chunk's received bytes.
  void note_received(std::uint64_t bytes, std::uint64_t total);
};

// The bounds of one call's waits: the job's stop and, when the call has a bound, its deadline on
// the relay's clock.
struct WaitBounds {
  std::stop_token stop;
  std::optional<Instant> deadline;
};

// The next value of `from`, waiting within `bounds`.
template <typename T>
std::expected<T, concurrency::WaitError> receive(const FetcherFields& f, concurrency::Receiver<T>& from,
                                                 const WaitBounds& bounds) {
  if (!bounds.deadline) return from.recv(bounds.stop);
  return from.recv_until(f.clock(), *bounds.deadline, bounds.stop);
}

// The answer to a wait that the stop (`Paused`) or the deadline (`Timeout`) cut short; none when
// the wait ended because nothing more can come.
std::optional<records::EngineError> cut_short(concurrency::WaitError error);

Block next_verified_block(FetcherFields& f, VerifiedStream& s, const WaitBounds& bounds);
Block next_staged_block(FetcherFields& f, StagedChunk& s, const WaitBounds& bounds);

std::uint64_t nanos_between(Instant from, Instant to);
double seconds_between(Instant from, Instant to);

}  // namespace nuvex::engine::relay::fetcher::detail
