#include <system_error>
#include <thread>
#include <vector>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/process/run_tool.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "nuvex-video/tools/version_text.hpp"

// The version probe and the status of the four tools.
namespace nuvex::video::service {

std::optional<std::string> VideoTools::cached_tool_version(const std::filesystem::path& program) const {
  const std::optional<FileStamp> stamp = file_stamp(program);
  if (!stamp) return std::nullopt;
  return versions_.find(program, *stamp);
}

std::optional<std::string> VideoTools::tool_version(const std::filesystem::path& program, ToolKind kind,
                                                    std::stop_token stop) const {
  // The stamp is taken before the run, so a program replaced while it runs is probed again.
  const std::optional<FileStamp> stamp = file_stamp(program);
  if (!stamp) return std::nullopt;
  // Callers at the same time (the status and a starting job) share one run.
  VersionLookup lookup = versions_.find_or_read(program, *stamp, stop);
  if (!lookup.read_it) return std::move(lookup.version);
  auto run = process::run_tool(kind, program, {std::string(tools::version_argument(kind))}, kVersionProbeLimit,
                               std::move(stop), *clock_);
  std::optional<std::string> version;
  if (run && run->success()) version = tools::parse_tool_version(text::to_valid_utf8(run->stdout), kind);
  versions_.finish(program, *stamp, version);
  return version;
}

namespace {

tools::ToolInfo info_of(ToolKind kind, tools::ToolLocation location) {
  tools::ToolInfo info = tools::ToolInfo::missing(kind);
  info.path = std::move(location.path);
  info.source = location.source;
  info.message = std::move(location.note);
  return info;
}

}  // namespace

tools::ToolInfo VideoTools::tool_info(ToolKind kind, const VideoConfig& snapshot, std::stop_token stop) const {
  tools::ToolInfo info = info_of(kind, locate(kind, snapshot));
  if (info.path) info.version = tool_version(*info.path, kind, std::move(stop));
  return info;
}

tools::ToolsStatus VideoTools::status(std::stop_token stop) const {
  const VideoConfig snapshot = config();
  tools::ToolsStatus status;
  // What the cache answers needs no run; the rest are probed at the same time, each on a thread
  // of its own (a tool dies with the thread that started it, so that thread also waits for it),
  // the last on the calling thread.
  std::vector<ToolKind> to_run;
  for (const ToolKind kind : tools::kToolKinds) {
    tools::ToolInfo& info = status.of(kind);
    info = info_of(kind, locate(kind, snapshot));
    if (!info.path) continue;
    info.version = cached_tool_version(*info.path);
    if (!info.version) to_run.push_back(kind);
  }
  const auto probe = [this, &status, &stop](ToolKind kind) {
    tools::ToolInfo& info = status.of(kind);
    info.version = tool_version(*info.path, kind, stop);
  };
  std::vector<std::jthread> probes;
  probes.reserve(to_run.size());
  for (std::size_t i = 0; i < to_run.size(); ++i) {
    if (i + 1 < to_run.size()) {
      try {
        probes.emplace_back(probe, to_run[i]);
        continue;
      } catch (const std::system_error&) {
        // No thread to be had: this one probes on the calling thread instead.
      }
    }
    probe(to_run[i]);
  }
  probes.clear();  // joins
  return status;
}

}  // namespace nuvex::video::service
