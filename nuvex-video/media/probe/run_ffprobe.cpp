/*
 * Runs ffprobe, waits for it and turns its standard output into a JSON document. The work sits in
 * a loop of at most two rounds, the second without the stream-group option. Every outcome other
 * than that one retry returns from inside the loop.
 */
#include "nuvex-video/media/probe/run_ffprobe.hpp"

#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/process/run_tool.hpp"
#include "nuvex-video/process/tool_command.hpp"
#include "nuvex-video/process/tool_process.hpp"

namespace nuvex::video::media {

using errors::VideoError;
using tools::ToolKind;

std::expected<json::Value, VideoError> run_ffprobe(const std::filesystem::path& ffprobe, const std::filesystem::path& path,
                                                   std::stop_token stop, const concurrency::Clock& clock) {
  for (const bool with_groups : {true, false}) {
    auto command = process::tool_command(ffprobe);
    command.args = {"-v", "error", "-print_format", "json", "-show_format", "-show_streams"};
    if (with_groups) command.args.emplace_back("-show_stream_groups");
    command.args.emplace_back("-i");
    // The path follows `-i` as that option's value, so a name beginning with a dash is not read as
    // an option.
    command.args.push_back(path.string());
    auto started = process::spawn_in_job(command);
    // The program went missing or lost its exec bit after it was located: the converter's fault.
    if (!started) return std::unexpected(VideoError::ToolMissing{ToolKind::ffprobe});
    // Each round gets the whole limit, so a call that retries can last longer than 60 seconds.
    auto output = process::wait_tool(*started, ToolKind::ffprobe, kFfprobeLimit, stop, clock);
    if (!output) return std::unexpected(std::move(output.error()));
    if (output->status != 0) {
      // Error output may hold any bytes, such as a file name that is not UTF-8, so it is made
      // valid before it is searched and stored.
      const std::string error = text::to_valid_utf8(output->stderr);
      // The `with_groups` test keeps the second round from continuing: the same text there is
      // returned as ToolFailed.
      if (with_groups && error.find("show_stream_groups") != std::string::npos) continue;
      return std::unexpected(VideoError::ToolFailed{ToolKind::ffprobe, output->status, std::string(text::trim(error))});
    }
    auto document = json::parse(output->stdout);
    if (!document) return std::unexpected(VideoError::Json{document.error().message()});
    return std::move(*document);
  }
  return std::unexpected(VideoError::Other{"ffprobe gave no answer"});  // never reached: the second attempt returns
}

}  // namespace nuvex::video::media
