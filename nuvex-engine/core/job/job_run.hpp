#pragma once

#include "nuvex-engine/core/source_kind_registry.hpp"
#include "nuvex-engine/core/job/transfers.hpp"

// The job tasks: the frame around one transfer. Each asks the registry for its source kind and
// transfer, runs it to its end and records the end with JobHandle::finish. A transfer that
// throws is caught once, by the job thread's guard (`start_download`, `start_media`).
namespace nuvex::engine::core {

// Runs an HTTP(S) or FTP(S) job on the calling thread. An address that does not parse ends it at
// once with InvalidUrl naming the URL parser's reason and the address, a scheme no segmented kind
// serves with InvalidUrl "unsupported scheme <scheme>: <address>", FTP(S) without an FTP transfer
// with Unsupported "FTP downloads are not available yet: <address>", another kind without a
// transfer with Internal; none of them leaves a final state.
void run_segmented_job(SegmentedRun run, const SourceKindRegistry& registry);

// Runs a stream job on the calling thread while a command loop answers ChangeAddress with
// Unsupported "changing the address of a stream" and ignores SetConnections. A stream cancelled
// with Cancel loses its work folder and its final state; Pause and Abort keep both.
void run_media_job(StreamRun run, JobCommandReceiver commands, const SourceKindRegistry& registry);

}  // namespace nuvex::engine::core
