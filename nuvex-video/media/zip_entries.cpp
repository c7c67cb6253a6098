#include "nuvex-video/media/zip_entries.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <variant>

#include "nuvex-base/platform/process/spawn.hpp"
#include "nuvex-engine/zipdir/entry_reader.hpp"
#include "nuvex-engine/zipdir/zip_listing.hpp"
#include "nuvex-video/tools/staging_path.hpp"

namespace nuvex::video::media {

namespace {

namespace ez = engine::zipdir;

VideoError archive_error(std::string_view text) { return VideoError::Archive{std::string(text)}; }

VideoError source_error(const ez::FileSource& source) {
  const std::error_code error = source.error();
  return error ? VideoError(VideoError::Io{error}) : VideoError::io(EIO);
}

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
  const std::size_t slash = inside->find_last_of('/');
  std::string name = slash == std::string::npos ? *inside : inside->substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

// The entry's data into a new staging file for `name` in `destination`, flushed to the disk.
std::expected<std::filesystem::path, VideoError> write_staged(ez::FileSource& source, const ez::ZipEntry& entry,
                                                              const std::filesystem::path& destination,
                                                              std::string_view name) {
  std::filesystem::path target = tools::staging_path(destination, name);
  platform::Fd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return std::unexpected(VideoError::io(errno));
  int write_error = 0;
  auto read = ez::read_entry_into(source, entry, file.get(), write_error);
  if (!read) {
    const ez::EntryReadError& failure = read.error();
    if (const auto* refused = std::get_if<ez::EntryError>(&failure)) return std::unexpected(archive_error(ez::error_text(*refused)));
    if (std::holds_alternative<ez::SourceFailed>(failure)) return std::unexpected(source_error(source));
    return std::unexpected(VideoError::io(write_error));
  }
  if (::fsync(file.get()) != 0) return std::unexpected(VideoError::io(errno));
  if (::close(file.release()) != 0) return std::unexpected(VideoError::io(errno));
  return target;
}

}  // namespace

std::expected<std::map<std::string, std::filesystem::path>, VideoError> extract_zip_entries(
    const std::filesystem::path& archive, std::span<const std::string> wanted, const std::filesystem::path& destination) {
  platform::Fd fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(VideoError::io(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(VideoError::io(errno));
  ez::FileSource source(fd.get());
  auto entries = ez::list_zip(source, static_cast<std::uint64_t>(st.st_size));
  if (!entries) {
    if (const auto* bad = std::get_if<ez::ZipDirError>(&entries.error())) return std::unexpected(archive_error(ez::error_text(*bad)));
    return std::unexpected(source_error(source));
  }
  std::map<std::string, std::filesystem::path> extracted;
  for (const ez::ZipEntry& entry : *entries) {
    // Every entry is opened, as a reader of the whole archive would: one that cannot be read ends
    // the extraction, whether or not it is wanted.
    if (auto refused = ez::entry_refusal(entry)) return std::unexpected(archive_error(ez::error_text(*refused)));
    if (auto header = ez::entry_data_offset(source, entry); !header) {
      if (const auto* bad = std::get_if<ez::EntryError>(&header.error())) return std::unexpected(archive_error(ez::error_text(*bad)));
      return std::unexpected(source_error(source));
    }
    std::optional<std::string> name = file_name_of(entry);
    if (!name || std::find(wanted.begin(), wanted.end(), *name) == wanted.end() || extracted.contains(*name)) continue;
    auto target = write_staged(source, entry, destination, *name);
    if (!target) return std::unexpected(std::move(target.error()));
    extracted.emplace(std::move(*name), std::move(*target));
  }
  return extracted;
}

}  // namespace nuvex::video::media
