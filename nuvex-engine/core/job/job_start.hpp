#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/output_hooks.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"

// Starting a job: the handle is made and returned at once, the job runs on a detached thread of
// its own ("nuvex-job") until it ends. Starting never fails; every failure arrives as the job's
// outcome. `registry` is copied into the task. One guard on the thread catches whatever the run
// throws: it is logged and the job ends with Internal "the transfer failed unexpectedly: <what>".
namespace nuvex::engine::core {

// An HTTP(S) or FTP(S) download; the job's kind is that of the segmented source kind serving the
// scheme (HTTP when none does; the job then fails with "unsupported scheme <scheme>"). `hooks`
// hear of the part file before it is created and of the finished file before it moves.
std::shared_ptr<JobHandle> start_download(const std::shared_ptr<Engine>& engine, const SourceKindRegistry& registry,
                                          records::DownloadRequest request,
                                          std::optional<records::ResumeState> saved,
                                          std::vector<std::shared_ptr<Limiter>> limiters,
                                          const concurrency::Clock& clock = concurrency::steady_clock(),
                                          OutputHooks hooks = {});

// An HLS or DASH stream download (job kind media); `hooks` as for a download, the work folder
// standing for the part file.
std::shared_ptr<JobHandle> start_media(const std::shared_ptr<Engine>& engine, const SourceKindRegistry& registry,
                                       StreamJobRequest request, std::optional<records::ResumeState> saved,
                                       std::vector<std::shared_ptr<Limiter>> limiters,
                                       const concurrency::Clock& clock = concurrency::steady_clock(),
                                       OutputHooks hooks = {});

}  // namespace nuvex::engine::core
