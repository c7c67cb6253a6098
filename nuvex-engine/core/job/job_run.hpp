#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-engine/core/job/transfers.hpp"

// The job tasks: the frame around one transfer. Each picks its transfer, runs it to its end and
// records the end with JobHandle::finish. A transfer that throws still ends the job: the outcome
// is Internal and finish runs, so no waiter waits for ever.
namespace nuvex::engine::core {

// The part of a URL before its first colon (the URL parser writes it in lower case).
std::string_view url_scheme(std::string_view url);

// Runs an HTTP(S) or FTP(S) job on the calling thread. An address that does not parse ends it at
// once with InvalidUrl naming the URL parser's reason and the address, any other scheme with
// InvalidUrl "unsupported scheme <scheme>: <address>", FTP(S) without an FTP transfer with
// Unsupported "FTP downloads are not available yet: <address>"; none of them leaves a final state.
void run_segmented_job(records::DownloadRequest request, std::optional<records::ResumeState> saved,
                       std::vector<std::shared_ptr<Limiter>> limiters, std::string scheme,
                       std::shared_ptr<Engine> engine, std::shared_ptr<JobHandle> job, JobCommandReceiver commands,
                       const Transfers& transfers);

// Runs a stream job on the calling thread while a command loop answers ChangeAddress with
// Unsupported "changing the address of a stream" and ignores SetConnections. A stream cancelled
// with Cancel loses its work folder and its final state; Pause and Abort keep both.
void run_media_job(StreamJobRequest request, std::optional<records::ResumeState> saved,
                   std::vector<std::shared_ptr<Limiter>> limiters, std::shared_ptr<Engine> engine,
                   std::shared_ptr<JobHandle> job, JobCommandReceiver commands, const Transfers& transfers);

}  // namespace nuvex::engine::core
