#pragma once

#include <expected>
#include <memory>
#include <stop_token>

#include "nuvex-engine/media/job/media_job_shared.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// The segment workers of a stream job.
namespace nuvex::engine::media {

// Whether a worker tries a segment again after this error: Network, Timeout, and Http 408, 425,
// 429 and 500 to 599.
bool media_retryable(const records::EngineError& error);

// One worker: takes the next index from the "media queue" until it is empty or `stop` is
// requested (both success), fetches it with up to the retry limit of retries (each announced as
// a Retrying event, after a back-off of 500 ms doubling up to 30 s waited on the shared clock),
// stores it as its segment file and reports it to the progress. A segment that fails for good, or
// cannot be written, ends the worker with its error.
std::expected<void, records::EngineError> media_queue_task(MediaJobShared& shared, std::stop_token stop);

}  // namespace nuvex::engine::media
