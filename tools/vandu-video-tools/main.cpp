// vandu-video-tools: the video tools service and the release host client from the command line.
//
//   vandu-video-tools status [--tools-dir D] [--ytdlp P] [--ffmpeg P]
//       the status of yt-dlp, ffmpeg, ffprobe and deno as the tools window reads it (JSON, two-space
//       indent): the managed copies in D (default: "tools" in the data folder), the custom yt-dlp
//       and ffmpeg paths P, then PATH; each found tool is run once for its version.
//   vandu-video-tools latest REPO                            prints the tag of REPO's latest release
//   vandu-video-tools fetch URL --sha256 HEX --out FILE      downloads URL beside FILE, keeps it
//                                                            only when its SHA-256 is HEX and moves
//                                                            it onto FILE (mode 0755)
//   vandu-video-tools install ytdlp|deno|ffmpeg [--stable] --tools-dir D
//                                                            installs the tool's latest release
//                                                            into D, printing each report and
//                                                            then the result
//   vandu-video-tools probe-json DUMP                        the probe result built from a saved
//                                                            `yt-dlp -J` dump (JSON, indented)
//   vandu-video-tools choices DUMP [--container mkv|webm] [--codec h264|av1|vp9]
//                                                            its quality choices, one a line: id,
//                                                            label, sub-label, container and
//                                                            "accelerable" or "-", tab-separated
//   vandu-video-tools plan DUMP CHOICE-ID [--options JSON]  the download plan of that choice of a
//                                                            saved dump under the output options
//                                                            (OutputOptions JSON), as JSON
//   vandu-video-tools name TEMPLATE DUMP EXT                 the file-name stem and relative path
//                                                            the output template gives the dump's
//                                                            video with that extension (JSON)
//   vandu-video-tools probe URL [--cookies TEXT] [--user-agent UA] [--playlist]
//                                                            the page probed with yt-dlp: the probe
//                                                            result as JSON (indented), or the
//                                                            error's text and exit code 1
//   vandu-video-tools args probe URL [--user-agent UA] [--playlist]
//   vandu-video-tools args download DUMP CHOICE-ID [--output-dir D]
//                                                            yt-dlp's command line for that probe,
//                                                            or for the download of a choice of a
//                                                            saved dump, one argument a line
//   vandu-video-tools download URL CHOICE-ID [--section START-END] [--out DIR]
//                                                            the page probed and that choice of its
//                                                            video downloaded by yt-dlp: one JSON
//                                                            line per progress record, then the
//                                                            file's path, or the error's text
//       (probe, args and download take --tools-dir D and --ytdlp P as status does)
//   vandu-video-tools ensure --tools-dir D                   the set-up run: installs what is missing or
//                                                            unusable into D, printing each report, then
//                                                            the status as JSON
//   vandu-video-tools update --tools-dir D                   brings D's yt-dlp to the latest release,
//                                                            printing the outcome as JSON
// latest, fetch, install, ensure and update take --release-host URL (also spelled
// --tool-release-host) (default https://github.com; a fetch URL
// that starts with "/" is taken on it), --ca FILE (--tool-release-ca; roots in place of the system's), --proxy URL
// and, for fetch, --progress (reports on standard error). Exits 1 with the error's text on standard error.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-video/installs/archive_tools.hpp"
#include "nuvex-video/installs/ytdlp_release.hpp"
#include "nuvex-video/releases/release_tag.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/releases/verified_download.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "nuvex-video/tools/replace_path.hpp"
#include "nuvex-video/tools/staging_path.hpp"
#include "nuvex-video/tools/tools_folder.hpp"
#include "download_command.hpp"
#include "failure.hpp"
#include "page_commands.hpp"
#include "plan_commands.hpp"
#include "probe_commands.hpp"
#include "tool_service.hpp"

namespace {

using namespace nuvex::video;

using vandu_video_tools::fail;

int print_status(std::string tools_dir, const std::optional<std::string>& ytdlp,
                 const std::optional<std::string>& ffmpeg) {
  tools::VideoConfig config;
  if (ytdlp) config.ytdlp_path = *ytdlp;
  if (ffmpeg) config.ffmpeg_path = *ffmpeg;
  auto service = service::VideoTools::create(vandu_video_tools::tools_dir_or_default(tools_dir), std::move(config));
  // In the record's own order: ytDlp, ffmpeg, ffprobe, deno, each tool, path, version, source, message.
  auto text = nuvex::json::write_pretty_text(service->status());
  if (!text) return fail(text.error().message());
  std::printf("%s\n", text->c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  CLI::App app{"The video tools: where each one is found, latest release tags, verified downloads and installs"};
  app.require_subcommand(1);
  std::string host = std::string(releases::kReleaseHostBase);
  std::optional<std::string> ca;
  std::optional<std::string> proxy;
  app.add_option("--release-host,--tool-release-host", host, "the release host, an https scheme and host");
  app.add_option("--ca,--tool-release-ca", ca, "a PEM file of roots trusted in place of the system's");
  app.add_option("--proxy", proxy, "an http, https, socks5 or socks5h proxy URL");

  std::string repo;
  auto* latest = app.add_subcommand("latest", "print the tag of a repository's latest release");
  latest->add_option("repo", repo, "owner/name")->required();

  std::string url;
  std::string sha256;
  std::string out;
  bool progress = false;
  auto* fetch = app.add_subcommand("fetch", "download a release file and keep it only when its SHA-256 matches");
  fetch->add_option("url", url, "the file's https address, or a path on the release host")->required();
  fetch->add_option("--sha256", sha256, "the expected digest, 64 hexadecimal digits")->required();
  fetch->add_option("--out", out, "where the verified file goes")->required();
  fetch->add_flag("--progress", progress, "print each progress report on standard error");
  std::string tools_dir;
  std::optional<std::string> ytdlp;
  std::optional<std::string> ffmpeg;
  auto* status = app.add_subcommand("status", "print the status of the four tools as JSON");
  status->add_option("--tools-dir", tools_dir, "the folder of the managed copies (default: the data folder's tools)");
  status->add_option("--ytdlp", ytdlp, "a custom yt-dlp: the program or its folder");
  status->add_option("--ffmpeg", ffmpeg, "a custom ffmpeg: the program or its folder (ffprobe beside it)");
  std::string tool;
  bool stable = false;
  auto* install = app.add_subcommand("install", "install a tool's latest release into a tools folder");
  install->add_option("tool", tool, "ytdlp, deno or ffmpeg")->required()->check(CLI::IsMember({"ytdlp", "deno", "ffmpeg"}));
  install->add_option("--tools-dir", tools_dir, "the tools folder")->required();
  install->add_flag("--stable", stable, "yt-dlp's stable channel in place of the nightly builds");
  vandu_video_tools::ProbeCommands probe_commands;
  vandu_video_tools::add_probe_commands(app, probe_commands);
  vandu_video_tools::PlanCommands plan_commands;
  vandu_video_tools::add_plan_commands(app, plan_commands);
  vandu_video_tools::PageCommands page_commands;
  vandu_video_tools::add_page_commands(app, page_commands);
  vandu_video_tools::DownloadCommand download_command;
  vandu_video_tools::add_download_command(app, download_command);
  auto* ensure = app.add_subcommand("ensure", "install what is missing or unusable, then print the status");
  ensure->add_option("--tools-dir", tools_dir, "the tools folder")->required();
  ensure->add_flag("--stable", stable, "yt-dlp's stable channel in place of the nightly builds");
  auto* update = app.add_subcommand("update", "bring the managed yt-dlp to its latest release");
  update->add_option("--tools-dir", tools_dir, "the tools folder")->required();
  update->add_flag("--stable", stable, "yt-dlp's stable channel in place of the nightly builds");
  ensure->fallthrough();
  update->fallthrough();
  latest->fallthrough();
  fetch->fallthrough();
  install->fallthrough();
  CLI11_PARSE(app, argc, argv);
  if (status->parsed()) return print_status(tools_dir, ytdlp, ffmpeg);
  if (auto code = vandu_video_tools::run_probe_commands(probe_commands)) return *code;
  if (auto code = vandu_video_tools::run_plan_commands(plan_commands)) return *code;
  if (auto code = vandu_video_tools::run_page_commands(page_commands)) return *code;
  if (auto code = vandu_video_tools::run_download_command(download_command)) return *code;

  auto sources = releases::with_release_host(releases::ToolSources{}, host,
                                             ca ? std::optional<std::filesystem::path>(*ca) : std::nullopt);
  if (!sources) return fail(sources.error());
  auto clients = releases::tools_http_clients(proxy, *sources);
  if (!clients) return fail(clients.error().message());

  if (latest->parsed()) {
    auto tag = releases::latest_release_tag(*clients, repo);
    if (!tag) return fail(tag.error().message());
    std::printf("%s\n", tag->c_str());
    return 0;
  }

  const tools::ToolProgressSink print = [](const tools::ToolProgress& p) {
    std::printf("%s %s\n", std::string(tools::tool_name(p.tool)).c_str(),
                (p.total ? fmt::format("{} / {}", p.downloaded, *p.total) : fmt::format("{}", p.downloaded)).c_str());
  };
  if (ensure->parsed() || update->parsed()) {
    tools::VideoConfig config;
    config.proxy = proxy;
    config.ytdlp_nightly = !stable;
    auto service = service::VideoTools::create(std::filesystem::absolute(tools_dir), std::move(config),
                                               {.sources = std::move(*sources)});
    auto text = [&]() -> std::expected<std::string, std::string> {
      if (ensure->parsed()) {
        auto status = service->install_video_tool(print);
        if (!status) return std::unexpected(status.error().message());
        auto written = nuvex::json::write_pretty_text(*status);
        if (!written) return std::unexpected(written.error().message());
        return std::move(*written);
      }
      auto outcome = service->update_ytdlp();
      if (!outcome) return std::unexpected(outcome.error().message());
      auto written = nuvex::json::write_pretty_text(*outcome);
      if (!written) return std::unexpected(written.error().message());
      return std::move(*written);
    }();
    if (!text) return fail(text.error());
    std::printf("%s\n", text->c_str());
    return 0;
  }

  if (install->parsed()) {
    const std::filesystem::path folder = std::filesystem::absolute(tools_dir);
    if (tool == "ffmpeg") {
      auto done = installs::install_ffmpeg(*clients, *sources, folder, print);
      if (!done) return fail(done.error().message());
      std::printf("%s\n%s\n", tools::managed_tool_path(folder, tools::ToolKind::ffmpeg).c_str(),
                  tools::managed_tool_path(folder, tools::ToolKind::ffprobe).c_str());
      return 0;
    }
    auto done = tool == "deno" ? installs::install_deno(*clients, *sources, folder, print)
                               : installs::install_or_update_ytdlp(*clients, *sources, folder, !stable, print);
    if (!done) return fail(done.error().message());
    std::printf("%s\n", done->c_str());
    return 0;
  }

  if (url.starts_with('/')) url = clients->release_host + url;
  const std::filesystem::path target = std::filesystem::absolute(out);
  const std::filesystem::path staged = tools::staging_path(target.parent_path(), target.filename().string());
  const tools::ToolProgressSink report = [&](const tools::ToolProgress& p) {
    if (progress) std::fprintf(stderr, "%s\n", (p.total ? fmt::format("{} / {}", p.downloaded, *p.total)
                                                       : fmt::format("{}", p.downloaded)).c_str());
  };
  auto done = releases::download_verified(clients->download, url, staged, sha256, tools::ToolKind::yt_dlp, report);
  if (!done) return fail(done.error().message());
  if (auto moved = tools::replace_path(staged, target); !moved) {
    std::filesystem::remove(staged);
    return fail(fmt::format("cannot move the file onto {}: {}", target.string(), moved.error().message()));
  }
  std::printf("%s\n", target.string().c_str());
  return 0;
}
