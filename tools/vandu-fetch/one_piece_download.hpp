#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// A download in one piece through the engine's own parts: the opening request for the whole
// file, the body loop under the speed limiters, the part file, the checksum, the move into place
// and the server's time stamp.
namespace nuvex::tools::fetch {

struct Progress {
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  std::chrono::steady_clock::duration elapsed{};
};

struct Downloaded {
  std::filesystem::path path;
  std::uint64_t bytes = 0;
  std::chrono::steady_clock::duration elapsed{};
  bool stamped = false;
};

// Runs the download of `request`; `on_progress` is called about once a second.
std::expected<Downloaded, engine::records::EngineError> download_one_piece(
    const std::shared_ptr<engine::core::Engine>& engine, const engine::records::DownloadRequest& request,
    const std::function<void(const Progress&)>& on_progress);

}  // namespace nuvex::tools::fetch
