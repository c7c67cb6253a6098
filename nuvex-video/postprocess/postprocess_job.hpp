#pragma once

#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/postprocess/post_args.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"

namespace nuvex::video::postprocess {

// Where post-processing warnings go.
inline constexpr std::string_view kPostprocessLog = "nuvex_video::ffmpeg";

// What one job runs with besides its request.
struct PostprocessTools {
  std::filesystem::path ffmpeg;
  const engine::http::HttpClient* client = nullptr;  // the video tools' client; for SponsorBlock
  std::string sponsorblock_base;                     // the service's https base address
  const concurrency::Sender<progress::YtdlpProgress>* progress = nullptr;  // none: nothing is sent
};

// Joins the downloaded pieces into `args.output` in one ffmpeg run, on the calling thread:
// main input and merge partner, subtitles present on disk, a cover (a picture other than
// jpg/jpeg/png converted first), the chapters with SponsorBlock segments marked, the FFMETADATA
// file, the re-encoding options of a cut, then the run into "<stem>.vandutmp.<ext>" renamed onto
// the output; side copies of subtitles and the cover, the job's own files removed, the pieces
// removed when `remove_inputs` says so, and a last record (percent 100, the output's name).
// `cancel` is watched while ffmpeg runs; a failed or cancelled run leaves nothing the job made
// and keeps the pieces. Warnings (a cover that does not convert, a failed SponsorBlock lookup) go
// to kPostprocessLog and the job goes on.
std::expected<std::filesystem::path, errors::VideoError> run_postprocess_job(const PostArgs& args,
                                                                            const PostprocessTools& tools,
                                                                            std::stop_token cancel = {});

}  // namespace nuvex::video::postprocess
