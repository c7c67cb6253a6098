#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/limits/host_limits.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/http/client/http_response.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"
#include "nuvex-engine/storage/file.hpp"

// Continuing a segmented HTTP download from a validated saved state: the saved facts go back into
// the context and the job, the part file and table are rebuilt, the server is shown to serve the
// same file (If-Range on the first range, or a comparison of the last written bytes), and the
// first range is opened for worker 0.
namespace nuvex::engine::transfer {

// The tail check compares at most this many bytes.
inline constexpr std::uint64_t kTailCheckBytes = 65'536;

struct FirstRange {
  segmented::SegmentIndex segment = 0;
  std::uint64_t start = 0;
  std::uint64_t requested_end = 0;
  // The end of the data the answer carries (the requested end when it says none).
  std::uint64_t end = 0;
  http::HttpResponse response;
};

struct ResumedTransfer {
  std::shared_ptr<segmented::SegmentTable> table;
  std::shared_ptr<segmented::SegmentWriter> writer;
  std::optional<FirstRange> first_range;
};

struct ResumeInputs {
  records::ResumeState state;
  std::shared_ptr<core::Engine> engine;
  std::shared_ptr<core::JobHandle> job;
  std::shared_ptr<http::HttpContext> context;
  http::HttpFetcher* fetcher = nullptr;  // worker 0's
  std::uint64_t initial_request = 0;
  std::uint32_t max_retries = core::kDefaultMaxRetries;
};

// The validator sent as If-Range: a strong ETag, else the Last-Modified text, else none.
std::optional<std::string> if_range_validator(const std::optional<std::string>& etag,
                                              const std::optional<std::string>& last_modified);

// The range [pos - len, pos) that the tail check compares: of the segments with written bytes the
// one with the most (the later one on a tie), at most 64 KiB ending at its position; none when
// nothing is written.
std::optional<std::pair<std::uint64_t, std::uint64_t>> tail_check_range(
    const std::vector<records::SegmentState>& segments);

// Compares the written tail with the server's bytes; ValidatorMismatch when they differ or fewer
// arrive.
std::expected<void, records::EngineError> verify_written_tail(const core::JobHandle& job, http::HttpFetcher& fetcher,
                                                              const storage::File& part,
                                                              const segmented::SegmentTable& table,
                                                              std::uint32_t max_retries);

std::expected<ResumedTransfer, records::EngineError> resume_http_transfer(ResumeInputs in);

}  // namespace nuvex::engine::transfer
