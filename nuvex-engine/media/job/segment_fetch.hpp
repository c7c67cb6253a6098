#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-engine/media/job/media_job_shared.hpp"
#include "nuvex-engine/media/job/segment_spill.hpp"
#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// One attempt at one segment of a stream download.
namespace nuvex::engine::media {

// The most bytes of a key answer that are read.
inline constexpr std::uint64_t kKeyBodyLimit = 64ull << 10;

// The segment's data: in memory, or already in the segment file's "tmp" sibling.
struct FetchedSegment {
  std::string bytes;
  std::optional<SegmentSpill> spill;
  std::uint64_t length = 0;
};

// An attempt that did not give the segment: the error, or stopped by the workers' signal.
struct FetchFailure {
  records::EngineError error;
  bool stopped = false;
};

// GETs the segment (with "Range: bytes=start-(end-1)" for a byte-range one) with the headers for
// its address, checks the status and Content-Range, reads the body under the job's limiters (each
// chunk's full length, before it is kept) and the client's read time-out, keeps exactly the
// range's bytes (reading stops at its end), counts them in the progress's received bytes, and
// decrypts a keyed segment with its key, fetched once per job through the key cache. A byte-range
// segment answered short is Network "media segment truncated" with its bytes counted back out.
// `index` names the segment file whose "tmp" sibling a large segment is written to.
std::expected<FetchedSegment, FetchFailure> fetch_media_segment(MediaJobShared& shared, std::uint64_t index,
                                                                 const PlannedSegment& segment, std::stop_token stop);

// Puts the segment at `path`: the spilled file is flushed and renamed there, bytes in memory go
// through the "tmp" sibling. The first disk error is returned.
std::expected<void, std::error_code> store_segment(FetchedSegment& segment, const std::filesystem::path& path);

}  // namespace nuvex::engine::media
