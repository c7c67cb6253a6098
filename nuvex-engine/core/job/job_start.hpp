#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/transfers.hpp"

// Starting a job: the handle is made and returned at once, the job runs on a detached thread of
// its own ("nuvex-job") until it ends. Starting never fails; every failure arrives as the job's
// outcome. `transfers` is copied into the task.
namespace nuvex::engine::core {

// An HTTP(S) or FTP(S) download. The job kind is FTP when the scheme starts with "ftp" (and is at
// least three characters long), else HTTP; the task then checks the scheme exactly.
std::shared_ptr<JobHandle> start_download(const std::shared_ptr<Engine>& engine, const Transfers& transfers,
                                          records::DownloadRequest request,
                                          std::optional<records::ResumeState> saved,
                                          std::vector<std::shared_ptr<Limiter>> limiters,
                                          const concurrency::Clock& clock = concurrency::steady_clock());

// An HLS or DASH stream download (job kind media); the task checks the scheme.
std::shared_ptr<JobHandle> start_media(const std::shared_ptr<Engine>& engine, const Transfers& transfers,
                                       StreamJobRequest request, std::optional<records::ResumeState> saved,
                                       std::vector<std::shared_ptr<Limiter>> limiters,
                                       const concurrency::Clock& clock = concurrency::steady_clock());

}  // namespace nuvex::engine::core
