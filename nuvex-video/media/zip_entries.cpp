#include "nuvex-video/media/zip_entries.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "nuvex-base/platform/process/spawn.hpp"
#include "nuvex-video/media/member_name.hpp"
#include "nuvex-video/media/zip_file.hpp"
#include "nuvex-video/tools/staging_path.hpp"

namespace nuvex::video::media {

namespace {

namespace ez = engine::zipdir;

// The last part of the entry's path inside the destination; none for a folder, a link or another
// non-regular file, a name that would leave it, or one without a last part.
std::optional<std::string> file_name_of(const ez::ZipEntry& entry) {
  if (ez::is_folder(entry)) return std::nullopt;
  // Only regular files: a link's data is its target's name, not a program.
  if (const auto mode = ez::unix_mode(entry); mode && (*mode & 0170000) != 0 && (*mode & 0170000) != 0100000) {
    return std::nullopt;
  }
  std::optional<std::string> inside = ez::enclosed_name(entry);
  if (!inside) return std::nullopt;
  return member_file_name(*inside);
}

// The entry's data into a new staging file for `name` in `destination`, flushed to the disk.
std::expected<std::filesystem::path, VideoError> write_staged(ZipFile& zip, const ez::ZipEntry& entry,
                                                              const std::filesystem::path& destination,
                                                              std::string_view name) {
  std::filesystem::path target = tools::staging_path(destination, name);
  platform::Fd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return std::unexpected(VideoError::io(errno));
  if (auto copied = zip.copy_entry(entry, file.get()); !copied) return std::unexpected(std::move(copied.error()));
  if (::fsync(file.get()) != 0) return std::unexpected(VideoError::io(errno));
  if (::close(file.release()) != 0) return std::unexpected(VideoError::io(errno));
  return target;
}

}  // namespace

std::expected<std::map<std::string, std::filesystem::path>, VideoError> extract_zip_entries(
    const std::filesystem::path& archive, std::span<const std::string> wanted, const std::filesystem::path& destination) {
  auto zip = ZipFile::open(archive);
  if (!zip) return std::unexpected(std::move(zip.error()));
  std::map<std::string, std::filesystem::path> extracted;
  for (const ez::ZipEntry& entry : zip->entries()) {
    // Every entry is opened, as a reader of the whole archive would: one that cannot be read ends
    // the extraction, whether or not it is wanted.
    if (auto readable = zip->check_entry(entry); !readable) return std::unexpected(std::move(readable.error()));
    std::optional<std::string> name = file_name_of(entry);
    if (!name || std::find(wanted.begin(), wanted.end(), *name) == wanted.end() || extracted.contains(*name)) continue;
    auto target = write_staged(*zip, entry, destination, *name);
    if (!target) return std::unexpected(std::move(target.error()));
    extracted.emplace(std::move(*name), std::move(*target));
  }
  return extracted;
}

}  // namespace nuvex::video::media
