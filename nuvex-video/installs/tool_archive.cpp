/*
 * Runs one archive install as a straight line of steps, each of which must succeed before the next
 * begins. The format is settled from the address first, then the download produces the archive
 * file, and its members are staged and handed on to be put in place. From the end of the download
 * this function owns the archive, so every later way out has to unlink it.
 */
#include "nuvex-video/installs/tool_archive.hpp"

#include <unistd.h>

#include <system_error>

#include "nuvex-video/installs/archive_members.hpp"
#include "nuvex-video/installs/install_steps.hpp"
#include "nuvex-video/releases/extracted_members.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/releases/verified_download.hpp"
#include "nuvex-video/tools/staging_path.hpp"

namespace nuvex::video::installs {

std::expected<void, VideoError> install_tool_archive(const releases::ToolClients& clients, std::string_view url,
                                                     std::string_view sha256, std::span<const std::string> wanted,
                                                     const std::filesystem::path& tools_dir,
                                                     const tools::ToolProgressSink& progress, tools::ToolKind tool,
                                                     std::stop_token stop) {
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole address counts
  // as the file name.
  const std::string_view file_name = url.substr(url.find_last_of('/') + 1);
  const std::optional<ArchiveFormat> format = archive_format_of(file_name);
  if (!format) return std::unexpected(VideoError(VideoError::Unsupported{"archive type of " + std::string(file_name)}));
  if (stop.stop_requested()) return cancelled();
  if (auto made = create_tools_folder(tools_dir); !made) return std::unexpected(std::move(made.error()));
  const std::filesystem::path archive = tools::staging_path(tools_dir, std::string(tools::tool_name(tool)) + "-archive");
  if (auto fetched = releases::download_verified(clients.download, url, archive, sha256, tool, progress, stop); !fetched) {
    return std::unexpected(std::move(fetched.error()));
  }
  // A completed download has left the archive on disk, so this exit must remove it, unlike the
  // stop check above.
  if (stop.stop_requested()) {
    ::unlink(archive.c_str());
    return cancelled();
  }
  report_step(progress, tool);
  auto members = extract_archive_members(archive, *format, wanted, tools_dir);
  // The outcome is held rather than returned at once, so the unlink below runs after success, a
  // failed extraction and a failed placement alike.
  std::expected<void, VideoError> installed =
      members ? releases::install_extracted_members(std::move(*members), wanted, tools_dir)
              : std::expected<void, VideoError>(std::unexpect, std::move(members.error()));
  ::unlink(archive.c_str());
  if (!installed) return std::unexpected(std::move(installed.error()));
  report_step(progress, tool);
  return {};
}

}  // namespace nuvex::video::installs
