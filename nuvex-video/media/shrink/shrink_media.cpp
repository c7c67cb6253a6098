/*
 * Runs one shrink from source file to finished output. A tiled picture is first flattened, then
 * the source is planned, and a verdict other than ok ends the job before ffmpeg encodes anything.
 * The loop for the file's kind then encodes into a temporary name beside the output, and only a
 * result that fits and is not empty is moved to its final name. The steps depend on this order:
 * the plan must describe the very file that is encoded, and the temporary file must be complete
 * before it is moved.
 */
#include "nuvex-video/media/shrink/shrink_media.hpp"

#include "nuvex-base/platform/private_folder.hpp"
#include "nuvex-video/media/convert_media.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "nuvex-video/progress/two_pass_log.hpp"
#include "nuvex-video/media/remove_file_quietly.hpp"
#include "nuvex-video/media/shrink/pass_log.hpp"
#include "nuvex-video/media/shrink/shrink_loops.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"
#include "nuvex-video/media/tiled_image.hpp"

namespace nuvex::video::media::shrink {

namespace fs = std::filesystem;
using errors::MediaProblem;
using errors::VideoError;

namespace {

// No value means the shrink may go on. An unknown verdict leaves the switch and shares the
// unreadable answer below it, as would a value outside the enum.
std::optional<MediaProblem> refusal(ShrinkVerdict verdict) {
  switch (verdict) {
    case ShrinkVerdict::ok:
      return std::nullopt;
    case ShrinkVerdict::already_small:
      return MediaProblem::already_small;
    case ShrinkVerdict::too_long:
      return MediaProblem::too_long;
    case ShrinkVerdict::unknown:
      break;
  }
  return MediaProblem::unreadable;
}

std::expected<std::uint64_t, VideoError> encode(const ShrinkRun& run, const fs::path& temp_folder, const MediaFile& file,
                                                const ShrinkPlan& plan, std::uint64_t limit, const fs::path& temp,
                                                const SpanCallback& report) {
  switch (file.kind) {
    case MediaKind::video: {
      // x264 writes its statistics through any link planted at their names: only in a folder of
      // the user's own.
      if (auto safe = platform::open_private_folder(temp_folder, "video temporary folder"); !safe) {
        return std::unexpected(VideoError::Other{std::move(safe.error())});
      }
      // The prefix lies inside the folder opened just above, so the check has to come first.
      return shrink_video(run, file, plan, limit, temp, progress::two_pass_log_prefix(temp_folder), report);
    }
    case MediaKind::audio:
      return shrink_audio(run, file, plan, limit, temp, report);
    case MediaKind::image:
      return shrink_image(run, file, plan, limit, temp, report);
    case MediaKind::other:
      break;
  }
  return std::unexpected(VideoError::Media{MediaProblem::unreadable});
}

}  // namespace

std::expected<ShrinkResult, VideoError> shrink_media(const ShrinkRun& run, const fs::path& temp_folder,
                                                     const MediaFile& file, std::uint64_t limit, const fs::path& output,
                                                     const SpanCallback& report) {
  // Stays in scope until the function returns because `source` may refer to the file it holds;
  // ending it earlier would leave the encode with a dangling reference.
  auto flattened = flatten_tiled_image(file, run.ffmpeg, run.cancel, temp_folder);
  if (!flattened) return std::unexpected(std::move(flattened.error()));
  const MediaFile& source = *flattened ? (*flattened)->file : file;
  const ShrinkPlan plan = plan_shrink(source, limit);
  if (const auto problem = refusal(plan.verdict)) return std::unexpected(VideoError::Media{*problem});
  const fs::path temp = temp_sibling_path(output);
  // The loops leave their last attempt behind even when it is too large, so the error path below
  // has to remove it.
  auto size = encode(run, temp_folder, source, plan, limit, temp, report);
  if (!size) {
    remove_file_quietly(temp);
    return std::unexpected(std::move(size.error()));
  }
  // An empty result fits every limit, yet it is no smaller file: ffmpeg exited 0 without output.
  if (auto unwritten = check_written(temp)) return std::unexpected(std::move(*unwritten));
  auto final_path = free_sibling_path(temp, output);
  if (!final_path) return std::unexpected(VideoError::Io{final_path.error()});
  return ShrinkResult{std::move(*final_path), *size};
}

}  // namespace nuvex::video::media::shrink
