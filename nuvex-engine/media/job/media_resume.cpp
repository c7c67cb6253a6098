/*
 * Checks a saved state against the current plan and finds the segments that need no second fetch.
 * The tracks are compared before the disk is touched, then a saved index counts only if its file
 * is there. The byte sum is taken last, from the resulting flags, so it covers just those files.
 */
#include "nuvex-engine/media/job/media_resume.hpp"

#include <system_error>

#include "nuvex-engine/storage/media_work.hpp"

namespace nuvex::engine::media {

std::uint64_t stored_segment_bytes(const std::vector<bool>& done, const std::filesystem::path& work_dir) {
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < done.size(); ++i) {
    if (!done[i]) continue;
    std::error_code ec;
    const auto size = std::filesystem::file_size(storage::segment_file_path(work_dir, i), ec);
    if (!ec) sum += size;
  }
  return sum;
}

std::expected<RestoredMedia, RestoreFailure> restore_media(const StreamPlan& plan, const records::ResumeState& saved) {
  if (!saved.media) {
    return std::unexpected(RestoreFailure{records::EngineError::invalid_resume_state("media state missing"), std::nullopt});
  }
  const records::MediaResumeState& media = *saved.media;
  // The size checks guard the indexing in the loop, which ends at the first difference; the total
  // is complete only when everything matched.
  bool same = media.tracks.size() == plan.tracks.size() && media.segment_counts.size() == plan.tracks.size();
  std::uint64_t total = 0;
  for (std::size_t t = 0; same && t < plan.tracks.size(); ++t) {
    same = media.tracks[t] == plan.tracks[t].label && media.segment_counts[t] == plan.tracks[t].segments.size();
    total += plan.tracks[t].segments.size();
  }
  if (!same) return std::unexpected(RestoreFailure{records::EngineError::validator_mismatch(), saved});

  std::error_code ec;
  std::filesystem::create_directories(media.work_dir, ec);
  if (ec) return std::unexpected(RestoreFailure{records::EngineError::from_io(ec, 0), std::nullopt});

  RestoredMedia out{saved.final_path, media.work_dir, std::vector<bool>(total, false), 0};
  for (std::uint32_t index : media.completed) {
    // Tracks of 3 and 2 segments give a total of 5, so 4 is the last index taken. A duplicate sets
    // the same flag again and adds no bytes.
    if (index >= total) continue;
    std::error_code file_ec;
    if (std::filesystem::is_regular_file(storage::segment_file_path(media.work_dir, index), file_ec)) out.done[index] = true;
  }
  out.stored_bytes = stored_segment_bytes(out.done, out.work_dir);
  return out;
}

}  // namespace nuvex::engine::media
