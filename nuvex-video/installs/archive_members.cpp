/*
 * Picks the archive format from a file name and passes the extraction to that format's reader,
 * whose result or error goes back unchanged.
 */
#include "nuvex-video/installs/archive_members.hpp"

#include "nuvex-video/media/tar_xz_entries.hpp"
#include "nuvex-video/media/zip_entries.hpp"

namespace nuvex::video::installs {

// Only the ending counts: "tool.tar.xz" gives tar_xz, while "tool.ZIP" and "tool.tar" give none.
std::optional<ArchiveFormat> archive_format_of(std::string_view file_name) {
  if (file_name.ends_with(".zip")) return ArchiveFormat::zip;
  if (file_name.ends_with(".tar.xz")) return ArchiveFormat::tar_xz;
  return std::nullopt;
}

std::expected<releases::ExtractedMembers, VideoError> extract_archive_members(const std::filesystem::path& archive,
                                                                             ArchiveFormat format,
                                                                             std::span<const std::string> wanted,
                                                                             const std::filesystem::path& destination) {
  switch (format) {
    case ArchiveFormat::zip:
      return media::extract_zip_entries(archive, wanted, destination);
    case ArchiveFormat::tar_xz:
      return media::extract_tar_xz_entries(archive, wanted, destination);
  }
  // Reached only when `format` holds a value outside the enumerators; a new format needs its own
  // case above or it ends here.
  return std::unexpected(VideoError(VideoError::Unsupported{"archive format"}));
}

}  // namespace nuvex::video::installs
