// vandu-video-tools: the video tools service from the command line.
//
//   vandu-video-tools status [--tools-dir D] [--ytdlp P] [--ffmpeg P]
//       the status of yt-dlp, ffmpeg, ffprobe and deno as the tools window reads it (JSON, two-space
//       indent): the managed copies in D (default: "tools" in the data folder), the custom yt-dlp
//       and ffmpeg paths P, then PATH; each found tool is run once for its version.
// Exits 1 with the message on standard error when the status cannot be written.
#include <cstdio>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace {

using namespace nuvex;

int print_status(const std::string& tools_dir, const std::optional<std::string>& ytdlp,
                 const std::optional<std::string>& ffmpeg) {
  video::tools::VideoConfig config;
  if (ytdlp) config.ytdlp_path = *ytdlp;
  if (ffmpeg) config.ffmpeg_path = *ffmpeg;
  auto tools = video::service::VideoTools::create(tools_dir, std::move(config));
  // In the record's own order: ytDlp, ffmpeg, ffprobe, deno, each tool, path, version, source, message.
  auto text = json::write_pretty_text(tools->status());
  if (!text) {
    std::fprintf(stderr, "vandu-video-tools: %s\n", text.error().message().c_str());
    return 1;
  }
  std::printf("%s\n", text->c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The video tools: where each one is found and its version"};
  app.require_subcommand(1);
  std::string tools_dir;
  std::optional<std::string> ytdlp;
  std::optional<std::string> ffmpeg;
  CLI::App* status = app.add_subcommand("status", "print the status of the four tools as JSON");
  status->add_option("--tools-dir", tools_dir, "the folder of the managed copies (default: the data folder's tools)");
  status->add_option("--ytdlp", ytdlp, "a custom yt-dlp: the program or its folder");
  status->add_option("--ffmpeg", ffmpeg, "a custom ffmpeg: the program or its folder (ffprobe beside it)");
  CLI11_PARSE(app, argc, argv);
  if (tools_dir.empty()) {
    const platform::ProcessEnvironment env;
    tools_dir = (platform::app_data_dir(env, platform::program_dir()) / "tools").string();
  }
  return print_status(tools_dir, ytdlp, ffmpeg);
}
