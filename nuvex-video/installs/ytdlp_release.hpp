#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/releases/release_tag.hpp"
#include "nuvex-video/tools/tool_kind.hpp"
#include "nuvex-video/tools/tool_progress.hpp"

namespace nuvex::video::releases {
struct ToolClients;
struct ToolSources;
}

// yt-dlp from its latest release: the unpacked build first, the single program file when that
// fails. Every install takes the caller's stop; a stop between steps ends it with
// `VideoError::Cancelled`, an unpacking already running finishes (the next start cleans).
namespace nuvex::video::installs {

using errors::VideoError;
using releases::ReleaseAsset;

// The builds a release publishes with a checksum.
struct YtDlpRelease {
  std::string tag;
  std::optional<ReleaseAsset> unpacked;  // the unpacked build's archive
  std::optional<ReleaseAsset> single;    // the single program file
  bool operator==(const YtDlpRelease&) const = default;
};

// The latest release of the nightly or stable repository and the builds its "SHA2-256SUMS" lists
// (names matched exactly). Neither listed: `VideoError::ChecksumMissing` naming the single file.
// Writes nothing.
std::expected<YtDlpRelease, VideoError> select_ytdlp_release(const releases::ToolClients& clients,
                                                            const releases::ToolSources& sources, bool nightly,
                                                            std::stop_token stop = {});

// Installs the release: the unpacked build into its own folder (`install_ytdlp`), else, or when
// that fails and the single file is listed (a warning holding the error), the single file as
// {tools}/yt-dlp, removing the install record. Reports the unpacking and the completion.
std::expected<std::filesystem::path, VideoError> install_ytdlp_release(const releases::ToolClients& clients,
                                                                      const std::filesystem::path& tools_dir,
                                                                      const YtDlpRelease& release,
                                                                      const tools::ToolProgressSink& progress,
                                                                      std::stop_token stop = {});

// The start report, then `select_ytdlp_release` and `install_ytdlp_release`.
std::expected<std::filesystem::path, VideoError> install_or_update_ytdlp(const releases::ToolClients& clients,
                                                                        const releases::ToolSources& sources,
                                                                        const std::filesystem::path& tools_dir,
                                                                        bool nightly,
                                                                        const tools::ToolProgressSink& progress,
                                                                        std::stop_token stop = {});

// One verified program file put in place as {tools}/{program} (`replace_path`), then the
// completion report.
std::expected<std::filesystem::path, VideoError> install_tool_file(const releases::ToolClients& clients,
                                                                  const std::filesystem::path& tools_dir,
                                                                  tools::ToolKind tool, const ReleaseAsset& asset,
                                                                  const tools::ToolProgressSink& progress,
                                                                  std::stop_token stop = {});

}  // namespace nuvex::video::installs
