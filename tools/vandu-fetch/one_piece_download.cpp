/*
 * Takes a file over one connection from first contact to its final name. The opening request is
 * retried; the body is not, so a break in the middle of it ends the download. Each chunk passes
 * the speed limiters and is then written at the offset reached so far. The length check, sync,
 * close and checksum all come before the move, so only data that passed them gets the final name.
 * A failure between making the part file and the move goes through one lambda that removes that
 * file.
 */
#include "tools/vandu-fetch/one_piece_download.hpp"

#include <fmt/format.h>

#include <array>
#include <span>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/core/address_text.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/storage/server_timestamp.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/http/opening_request.hpp"
#include "nuvex-engine/http/probe.hpp"
#include "nuvex-engine/storage/checksum.hpp"
#include "nuvex-engine/storage/file_io.hpp"
#include "nuvex-engine/storage/move.hpp"
#include "nuvex-engine/storage/part_file.hpp"
#include "nuvex-engine/storage/prepare_output.hpp"
#include "nuvex-engine/transfer/retry_rule.hpp"

namespace nuvex::tools::fetch {

using engine::records::EngineError;
namespace http = engine::http;
namespace storage = engine::storage;

namespace {

constexpr std::string_view kTarget = "vandu_fetch";

// No wanted checksum counts as success. The digest is taken from the file at `part`, not from the
// bytes as they arrive, so this must run after the last write. The wanted hex is normalized before
// the comparison.
std::expected<void, EngineError> verify(const std::filesystem::path& part,
                                        const std::optional<engine::records::ExpectedChecksum>& want) {
  if (!want) return {};
  auto digest = storage::file_digest(part, want->algo);
  if (!digest) return std::unexpected(EngineError::from_io(digest.error(), 0));
  const std::string expected = storage::normalize_checksum(want->hex);
  if (expected != *digest) return std::unexpected(EngineError::checksum_mismatch(expected, *digest, part));
  return {};
}

// The request's own limit wins even when it is zero: a request with 0 and a config with 5 gives 0.
// The config counts only when the request leaves the value unset.
std::uint32_t retry_limit(const engine::core::Engine& engine, const engine::records::DownloadRequest& request) {
  return request.max_retries.value_or(engine.config()->max_retries);
}

}  // namespace

std::expected<engine::http::RemoteInfo, EngineError> probe_one_piece(
    const std::shared_ptr<engine::core::Engine>& engine, const engine::records::DownloadRequest& request,
    const engine::core::JobHandle& job) {
  return engine::transfer::retried<engine::http::RemoteInfo>(
      job, retry_limit(*engine, request), [&](std::stop_token stop) { return http::probe_http_once(*engine, request, stop); });
}

std::expected<Downloaded, EngineError> download_one_piece(const std::shared_ptr<engine::core::Engine>& engine,
                                                          const engine::records::DownloadRequest& request,
                                                          const engine::core::JobHandle& job,
                                                          const std::function<void(const Progress&)>& on_progress) {
  const auto started = std::chrono::steady_clock::now();
  auto context = http::HttpContext::create(*engine, request, request.url, std::nullopt);
  if (!context) return std::unexpected(context.error());
  http::HttpFetcher fetcher(*context, 0);
  // One piece: the whole file in one answer, no range asked for.
  auto opened = engine::transfer::retried<http::OpenedResponse>(
      job, retry_limit(*engine, request), [&](std::stop_token stop) { return http::open(fetcher, 0, false, stop); });
  if (!opened) return std::unexpected(engine::core::naming_address(std::move(opened.error()), request.url));
  (*context)->set_validators({opened->body_end, opened->info.etag, false});

  // The total is used only for the kind Whole. In the other case 0 is passed together with `sized`
  // false, so the 0 means an unknown length and not an empty file.
  const bool sized = opened->kind == http::OpenKind::Whole;
  const std::uint64_t total = sized ? opened->total : 0;
  auto output = storage::prepare_output(request.destination, opened->info.file_name, engine->config()->part_suffix,
                                        sized, total);
  if (!output) return std::unexpected(output.error());

  const auto own_limit = engine::core::Limiter::create(request.speed_limit);
  // Every chunk has to pass both limits, the one shared by the whole engine and the one of this
  // request.
  const std::array<std::shared_ptr<engine::core::Limiter>, 2> limiters{engine->global_limiter(), own_limit};
  // `received` is also the file offset of the next write: chunks of 16384, 16384 and 1000 bytes
  // land at 0, 16384 and 32768.
  Progress progress{0, opened->body_end, {}};
  auto next_report = started + std::chrono::seconds(1);
  // Usable from here until the move, while the part file exists under `part_path`. Errors of
  // closing and removing are dropped so that the caller sees the error that ended the download.
  const auto fail = [&](EngineError error) -> std::expected<Downloaded, EngineError> {
    output->file.close();
    std::error_code ignored;
    std::filesystem::remove(output->part_path, ignored);
    return std::unexpected(std::move(error));
  };

  if (opened->has_body) {
    while (true) {
      auto piece = http::next_body_chunk(opened->response);
      if (!piece) return fail(piece.error().error);
      // An empty chunk value is the end of the body, not an error; whether the end came too early
      // is decided after the loop.
      if (!*piece) break;
      const std::string& bytes = **piece;
      // Asked before the write: a refusal ends the download as paused with this chunk unwritten.
      if (!engine::core::speed_limiter(limiters, bytes.size(), {})) return fail(EngineError::paused());
      auto written = storage::file_write_all_at(
          output->file, std::as_bytes(std::span(bytes.data(), bytes.size())), progress.received);
      if (!written) return fail(EngineError::from_io(written.error(), bytes.size()));
      progress.received += bytes.size();
      const auto now = std::chrono::steady_clock::now();
      // The clock is looked at only when a chunk has arrived, so a stalled body reports nothing
      // and a download shorter than a second never calls `on_progress`. The next report is counted
      // from this one, so a long gap is not followed by a burst.
      if (now >= next_report) {
        progress.elapsed = now - started;
        on_progress(progress);
        next_report = now + std::chrono::seconds(1);
      }
    }
  }
  // With 1000 bytes announced and 900 received this fails. Without an announced end there is
  // nothing to compare, and the end of the body is taken as the end of the file.
  if (opened->body_end && progress.received != *opened->body_end) {
    return fail(EngineError::network(
        fmt::format("the body ended after {} of {} bytes", progress.received, *opened->body_end)));
  }
  // Synced before the move, so that the final name does not appear ahead of the data it stands
  // for.
  if (auto synced = storage::file_sync_data(output->file); !synced) return fail(EngineError::from_io(synced.error(), 0));
  if (sized) storage::clear_sparse(output->file);
  // `close` gives an error code, so the condition is true when closing failed.
  if (auto closed = output->file.close()) return fail(EngineError::from_io(closed, 0));
  // Bytes that fail the check are of no use here: the part file goes, so a later try starts
  // afresh under the same name, and the error names no file (none is kept).
  if (auto checked = verify(output->part_path, request.checksum); !checked) {
    // Only a mismatch is rebuilt without its path; an error from reading the file passes on as it
    // is.
    auto error = checked.error();
    if (const auto* mismatch = error.get<engine::records::engine_error::ChecksumMismatch>()) {
      error = EngineError::checksum_mismatch(mismatch->expected, mismatch->actual, {});
    }
    return fail(std::move(error));
  }

  // From here on the returned path is used instead of `final_path`, because the conflict policy is
  // applied in this step.
  auto placed = storage::move_into_place(output->part_path, output->final_path, request.destination.conflict);
  if (!placed) return std::unexpected(placed.error());
  Downloaded done{*placed, progress.received, std::chrono::steady_clock::now() - started, false};
  // The file is already complete and in place, so a failed stamp is only logged and the download
  // still succeeds with `stamped` false.
  if (request.use_server_timestamp && opened->info.last_modified) {
    auto stamped = engine::storage::apply_server_timestamp(*placed, *opened->info.last_modified);
    if (stamped) {
      done.stamped = true;
    } else {
      log::warn(kTarget, "cannot apply the server's time stamp", {{"error", stamped.error().message}});
    }
  }
  return done;
}

}  // namespace nuvex::tools::fetch
