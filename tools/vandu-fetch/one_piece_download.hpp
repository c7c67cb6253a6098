#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// A download in one piece through the engine's own parts: the opening request for the whole
// file, the body loop under the speed limiters, the part file, the checksum, the move into place
// and the server's time stamp. The probe and the opening request keep the retry rule of a
// segmented download's first contact (a refused connection or an unknown host is retried, each
// retry emitted on `job` as Retrying; what repeating cannot mend fails at once), so both modes
// agree; a server's status names the address.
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

// The probe of `request`'s link under the retry rule.
std::expected<engine::http::RemoteInfo, engine::records::EngineError> probe_one_piece(
    const std::shared_ptr<engine::core::Engine>& engine, const engine::records::DownloadRequest& request,
    const engine::core::JobHandle& job);

// Runs the download of `request`; `on_progress` is called about once a second.
std::expected<Downloaded, engine::records::EngineError> download_one_piece(
    const std::shared_ptr<engine::core::Engine>& engine, const engine::records::DownloadRequest& request,
    const engine::core::JobHandle& job, const std::function<void(const Progress&)>& on_progress);

}  // namespace nuvex::tools::fetch
