#include "nuvex-engine/core/job/job_run.hpp"

#include <exception>
#include <filesystem>
#include <stop_token>
#include <system_error>
#include <utility>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/core/address_text.hpp"

namespace nuvex::engine::core {

namespace {

constexpr std::string_view log_target = "nuvex_engine::core::job";

// Runs one transfer; whatever it throws becomes an Internal outcome (logged), never an escape.
template <typename Result, typename Body>
Result guarded_run(const JobHandle& job, Body&& body) noexcept {
  std::string what;
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  log::error(log_target, "the transfer failed unexpectedly", {{"job", job.id().hex().substr(0, 8)}, {"error", what}});
  return Result{std::unexpected(records::EngineError::internal("the transfer failed unexpectedly: " + what)),
                std::nullopt};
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
        log::warn(log_target, "cannot delete the work folder of a cancelled stream",
                  {{"folder", result.state->media->work_dir.string()}, {"error", ec.message()}});
      }
    }
    return SegmentedResult{std::move(result.outcome), std::nullopt};
  }
  return SegmentedResult{std::move(result.outcome), std::move(result.state)};
}

// Records the end. The command receiver goes first, so a change_url from then on hears at once
// that the download is not running.
void end_job(JobHandle& job, JobCommandReceiver commands, SegmentedResult result) {
  { JobCommandReceiver gone = std::move(commands); }
  job.finish(std::move(result.outcome), std::move(result.final_state));
}

}  // namespace

std::string_view url_scheme(std::string_view url) {
  const auto colon = url.find(':');
  return colon == std::string_view::npos ? std::string_view() : url.substr(0, colon);
}

void run_segmented_job(records::DownloadRequest request, std::optional<records::ResumeState> saved,
                       std::vector<std::shared_ptr<Limiter>> limiters, std::string scheme,
                       std::shared_ptr<Engine> engine, std::shared_ptr<JobHandle> job, JobCommandReceiver commands,
                       const Transfers& transfers) {
  // The URL parser's own reason for an address that does not parse, before any request.
  auto address = parse_address(request.url);
  if (!address) {
    end_job(*job, std::move(commands), {std::unexpected(address.error()), std::nullopt});
    return;
  }
  SegmentedTransfer* transfer = nullptr;
  if (scheme == "http" || scheme == "https") {
    transfer = transfers.http.get();
  } else if (scheme == "ftp" || scheme == "ftps") {
    transfer = transfers.ftp.get();
    if (!transfer) {
      end_job(*job, std::move(commands), {std::unexpected(ftp_not_available(*address)), std::nullopt});
      return;
    }
  } else {
    end_job(*job, std::move(commands), {std::unexpected(unsupported_scheme(*address)), std::nullopt});
    return;
  }
  SegmentedResult result = guarded_run<SegmentedResult>(*job, [&]() -> SegmentedResult {
    if (!transfer) {
      return {std::unexpected(records::EngineError::internal("no transfer for scheme " + scheme)), std::nullopt};
    }
    // The run takes the items over; the command receiver is gone once it returns.
    return transfer->run(SegmentedRun{std::move(request), std::move(saved), std::move(limiters), engine, job,
                                        std::move(commands)});
  });
  end_job(*job, std::move(commands), std::move(result));
}

void run_media_job(StreamJobRequest request, std::optional<records::ResumeState> saved,
                   std::vector<std::shared_ptr<Limiter>> limiters, std::shared_ptr<Engine> engine,
                   std::shared_ptr<JobHandle> job, JobCommandReceiver commands, const Transfers& transfers) {
  auto address = parse_address(request.url);
  if (!address || (address->scheme() != "http" && address->scheme() != "https")) {
    end_job(*job, std::move(commands),
            {std::unexpected(address ? unsupported_scheme(*address) : address.error()), std::nullopt});
    return;
  }
  const auto started = job->clock().now();
  SegmentedResult result = guarded_run<SegmentedResult>(*job, [&]() -> SegmentedResult {
    if (!transfers.stream) {
      return {std::unexpected(records::EngineError::internal("no stream transfer")), std::nullopt};
    }
    auto loop = concurrency::spawn_scoped(
        "nuvex-job-cmds", log_target,
        [&commands](std::stop_token stop) { stream_command_loop(commands, std::move(stop)); });
    if (!loop) {
      // Commands then wait until the stream ends and are dropped unanswered.
      log::warn(log_target, "no command loop for a stream", {{"error", loop.error().message}});
    }
    StreamResult stream = transfers.stream->run(
        StreamRun{std::move(request), std::move(saved), std::move(limiters), engine, job, started});
    if (loop) {
      loop->request_stop();
      (void)loop->wait();
    }
    return stream_end(std::move(stream), job->stop_reason());
  });
  end_job(*job, std::move(commands), std::move(result));
}

}  // namespace nuvex::engine::core
