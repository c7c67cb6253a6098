#pragma once

#include <memory>

#include "nuvex-engine/core/job/transfers.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"

// The stream source kind's transfer: one HLS or DASH download from its playlist or manifest to
// the finished file. The job frame (`core::run_media_job`) answers address changes meanwhile.
namespace nuvex::engine::media {

// Runs the download on the calling thread: plan, work folder (or the stored one), as many segment
// workers as the job has connections (threads sharing one child of the job's stop), progress
// every 250 ms, then the join and the remux by ffmpeg, or the placement of the track files
// without it. A failure after the workers started carries the resume state to keep.
core::StreamResult download_stream(core::StreamRun run);

class StreamDownload final : public core::StreamJob {
 public:
  core::StreamResult run(core::StreamRun run) override { return download_stream(std::move(run)); }
};

// Installs the stream download as the stream kind's transfer.
void install_stream_download(core::SourceKindRegistry& registry);

}  // namespace nuvex::engine::media
