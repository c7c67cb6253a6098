#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/relay/fetcher/relay_fetcher.hpp"
#include "nuvex-engine/relay/mtp/folder_backend.hpp"
#include "nuvex-engine/relay/mtp/mtp_worker.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "support/phone_folders.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::relay::test {

// A relay whose usable phone "phone-a" hands chunks back from a folder device through the USB
// worker, a download "dl" and a private staging folder: fetchers are opened and fed as the relay
// service and the engine's relay worker would.
class FetcherRig {
 public:
  // On the relay's clock: manual unless `clock` is given.
  explicit FetcherRig(const concurrency::Clock* clock = nullptr);

  // Puts the chunk file into the phone's outbox; gives its object id.
  std::string put_chunk(const std::string& name, std::string_view bytes);
  // A `Staged` word for the object: the digest of `bytes`, their length, and the digests of
  // `block_size` blocks when a block size is given.
  static Staged staged(const std::string& object, std::string_view bytes, std::optional<std::uint64_t> block_size);

  std::expected<fetcher::RelayFetcher, records::EngineError> open(std::uint64_t start, std::uint64_t end);
  // Delivers the message on the lease's queue, as the relay service does.
  void send(std::uint64_t assignment, RelayChunkMessage message);
  // Drops the lease's queue, as the relay does when it no longer holds the chunk.
  void close_queue(std::uint64_t assignment);

  RelayChunk chunk(std::uint64_t assignment);
  // The download's release reasons, oldest first.
  std::vector<std::string> reasons();
  // Files left in the staging folder.
  std::vector<std::string> staged_files() const;

  concurrency::ManualClock manual;
  Relay relay;
  PhoneFolders phones;
  std::filesystem::path outbox;
  std::shared_ptr<mtp::FolderFaults> faults = std::make_shared<mtp::FolderFaults>();
  mtp::MtpWorker usb;
  testing::fixtures::TempDir staging_parent;
  std::filesystem::path staging;
  std::shared_ptr<fetcher::RelayFetchContext> context = std::make_shared<fetcher::RelayFetchContext>();
};

// Every block of the fetcher to the range's end, or the first failure.
struct Pulled {
  std::string bytes;
  std::vector<std::size_t> blocks;
  std::optional<records::EngineError> failure;
  std::string failure_text() const;
};
Pulled pull_all(fetcher::RelayFetcher& fetcher);

}  // namespace nuvex::engine::relay::test
