#include "nuvex-core/manager/core/media_inspect.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"
#include "nuvex-video/media/ffmpeg_failure.hpp"
#include "nuvex-video/media/media_kind.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::core::manager::core {

namespace fs = std::filesystem;
using video::media::MediaFile;
using video::media::MediaKind;
using video::media::media_kind_for_path;

namespace {

constexpr std::string_view kMediaLogTarget = "nuvex_core::media";

// The length the file system reports (following links), 0 when it cannot be read.
std::uint64_t reported_size(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

MediaFile bare(const fs::path& path, MediaKind kind, std::optional<video::errors::MediaProblem> problem) {
  MediaFile file = MediaFile::basic(path, reported_size(path));
  file.kind = kind;
  file.problem = problem;
  return file;
}

}  // namespace

std::vector<MediaFile> media_inspect(Core& core, const std::vector<fs::path>& paths) {
  const bool needed = std::any_of(paths.begin(), paths.end(), [](const fs::path& p) { return media_kind_for_path(p) != MediaKind::other; });
  bool ready = !needed;
  if (needed) {
    auto ensured = ensure_ffmpeg(core);
    ready = ensured.has_value();
    if (!ensured) log::warn(kMediaLogTarget, "ffmpeg could not be installed: " + ensured.error());
  }
  const auto& members = detail::members(core);
  const auto& tools = members.video_tools();
  std::vector<MediaFile> records;
  records.reserve(paths.size());
  for (const fs::path& path : paths) {
    const MediaKind kind = media_kind_for_path(path);
    if (kind == MediaKind::other) {
      records.push_back(bare(path, kind, std::nullopt));
    } else if (!ready) {
      records.push_back(bare(path, kind, video::errors::MediaProblem::converter));
    } else if (auto file = tools->inspect_media(path, members.tools_stop_.get_token())) {
      records.push_back(std::move(*file));
    } else {
      MediaFile failed = bare(path, kind, std::nullopt);
      failed.problem = video::media::classify_ffmpeg_failure(file.error(), failed.ext);
      records.push_back(std::move(failed));
    }
  }
  return records;
}

}  // namespace nuvex::core::manager::core
