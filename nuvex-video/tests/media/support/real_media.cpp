/*
 * Runs command-line tools to their end for tests and turns the result into either output or an
 * error text. Making media and decoding a picture both go through run_tool and so share its
 * limits. The two name readers hand their query to ffprobe_joined instead.
 */
#include "support/real_media.hpp"

#include <chrono>

#include "nuvex-base/platform/process/captured_run.hpp"
#include "testing/video_fixtures/ffprobe_entries.hpp"

namespace nuvex::video::media::real_media {

using nuvex::testing::video_fixtures::ffprobe_joined;

std::expected<std::string, std::string> run_tool(const std::filesystem::path& program, std::vector<std::string> args) {
  platform::ProcessSpec command{program, std::move(args)};
  platform::CaptureOptions options;
  // 64 × 1,048,576 bytes, or 67,108,864; one 1920×1080 picture in rgb24 takes 6,220,800 of them.
  options.stream_limit = std::size_t{64} << 20;
  options.time_limit = std::chrono::minutes(5);
  auto run = platform::run_captured(command, options);
  if (!run) return std::unexpected("cannot run " + program.string());
  if (!run->status.success()) return std::unexpected(program.string() + " failed: " + run->err);
  return std::move(run->out);
}

std::expected<void, std::string> make_media(std::vector<std::string> args) {
  args.insert(args.begin(), {"-loglevel", "error", "-y"});
  auto out = run_tool(kFfmpeg, std::move(args));
  if (!out) return std::unexpected(out.error());
  return {};
}

std::string format_name(const std::filesystem::path& path) { return ffprobe_joined(path, "format=format_name"); }

std::string codec_names(const std::filesystem::path& path) { return ffprobe_joined(path, "stream=codec_name"); }

std::vector<std::uint8_t> rgb24_pixels(const std::filesystem::path& path) {
  auto out = run_tool(kFfmpeg, {"-loglevel", "error", "-i", path.string(), "-frames:v", "1", "-f", "rawvideo",
                                "-pix_fmt", "rgb24", "-"});
  // The error text is dropped here, so an empty vector is the caller's sign that decoding failed.
  if (!out) return {};
  return std::vector<std::uint8_t>(out->begin(), out->end());
}

}  // namespace nuvex::video::media::real_media
