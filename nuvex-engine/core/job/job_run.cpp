#include "nuvex-engine/core/job/job_run.hpp"

#include <filesystem>
#include <stop_token>
#include <system_error>
#include <utility>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/core/address_text.hpp"

namespace nuvex::engine::core {

namespace {

constexpr std::string_view job_run_log = "nuvex_engine::core::job";

// A kind without a transfer fails its jobs; FTP(S) in a registry without its transfer says so.
records::EngineError no_transfer(const SourceKind& kind, records::EngineError missing, std::string_view url) {
  if (kind.id != SourceKindId::Ftp) return missing;
  auto address = parse_address(url);
  return address ? ftp_not_available(*address) : std::move(address.error());
}

// Answers the commands of a running stream until stopped or until the channel closes.
void stream_command_loop(JobCommandReceiver& commands, std::stop_token stop) {
  while (true) {
    auto command = commands.recv(stop);
    if (!command) return;  // the stream ended, or nobody can send any more
    if (auto* change = std::get_if<job_command::ChangeAddress>(&*command)) {
      // An answer nobody waits for any more is dropped.
      (void)change->reply.send(
          std::unexpected(records::EngineError::unsupported("changing the address of a stream")));
    }
  }
}

// The stream's outcome and final state. A cancel discards the work folder and the state.
SegmentedResult stream_end(StreamResult result, StopReason reason) {
  if (result.outcome) return SegmentedResult{std::move(result.outcome), std::nullopt};
  if (reason == StopReason::Cancel && result.outcome.error().is(records::EngineErrorKind::Cancelled)) {
    if (result.state && result.state->media) {
      std::error_code ec;
      std::filesystem::remove_all(result.state->media->work_dir, ec);
      if (ec) {
        log::warn(job_run_log, "cannot delete the work folder of a cancelled stream",
                  {{"folder", result.state->media->work_dir.string()}, {"error", ec.message()}});
      }
    }
    return SegmentedResult{std::move(result.outcome), std::nullopt};
  }
  return SegmentedResult{std::move(result.outcome), std::move(result.state)};
}

// The address a failure names: the one that answered last, else the download's own.
std::string job_address(const JobHandle& job) {
  auto meta = job.lock_meta();
  if (!meta) return {};
  return (*meta)->final_url.value_or((*meta)->url);
}

// Records the end. The command receiver goes first, so a change_url from then on hears at once
// that the download is not running. A server's status names the address that answered it.
void end_job(JobHandle& job, JobCommandReceiver commands, SegmentedResult result) {
  { JobCommandReceiver gone = std::move(commands); }
  if (!result.outcome && result.outcome.error().is(records::EngineErrorKind::Http)) {
    result.outcome = std::unexpected(naming_address(std::move(result.outcome.error()), job_address(job)));
  }
  job.finish(std::move(result.outcome), std::move(result.final_state));
}

}  // namespace

void run_segmented_job(SegmentedRun run, const SourceKindRegistry& registry) {
  const std::shared_ptr<JobHandle> job = run.job;
  auto kind = source_kind_for(TransferShape::Segmented, run.request.url);
  if (!kind) return end_job(*job, std::move(run.commands), {std::unexpected(std::move(kind.error())), std::nullopt});
  auto transfer = registry.segmented(**kind);
  if (!transfer) {
    return end_job(*job, std::move(run.commands),
                   {std::unexpected(no_transfer(**kind, std::move(transfer.error()), run.request.url)), std::nullopt});
  }
  // The run takes the items over; the command receiver is gone once it returns.
  SegmentedResult result = (*transfer)->run(std::move(run));
  end_job(*job, std::move(run.commands), std::move(result));
}

void run_media_job(StreamRun run, JobCommandReceiver commands, const SourceKindRegistry& registry) {
  const std::shared_ptr<JobHandle> job = run.job;
  auto kind = source_kind_for(TransferShape::Stream, run.request.url);
  if (!kind) return end_job(*job, std::move(commands), {std::unexpected(std::move(kind.error())), std::nullopt});
  auto stream = registry.stream(**kind);
  if (!stream) return end_job(*job, std::move(commands), {std::unexpected(std::move(stream.error())), std::nullopt});
  SegmentedResult result;
  {
    auto loop = concurrency::spawn_scoped(
        "nuvex-job-cmds", job_run_log,
        [&commands](std::stop_token stop) { stream_command_loop(commands, std::move(stop)); });
    if (!loop) {
      // Commands then wait until the stream ends and are dropped unanswered.
      log::warn(job_run_log, "no command loop for a stream", {{"error", loop.error().message}});
    }
    StreamResult ended = (*stream)->run(std::move(run));
    if (loop) {
      loop->request_stop();
      (void)loop->wait();
    }
    result = stream_end(std::move(ended), job->stop_reason());
  }
  end_job(*job, std::move(commands), std::move(result));
}

}  // namespace nuvex::engine::core
