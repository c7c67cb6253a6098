/*
 * Pulls chosen files out of an xz-compressed tar archive by file name, wherever in the tree they
 * sit. The archive is read once from front to back; a member that is a plain file and wanted is
 * streamed into a staging file in the destination, and the rest are passed over. The caller gets a
 * map from name to staging path. Member data can only be read while its header is the current one,
 * so each file is written out completely before the next header is requested.
 */
#include "nuvex-video/media/tar_xz_entries.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include "nuvex-base/platform/process/spawn.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"
#include "nuvex-video/media/member_name.hpp"
#include "nuvex-video/tools/staging_path.hpp"

namespace nuvex::video::media {

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

VideoError archive_error(archive* a) {
  // libarchive may have no message for an error, and building a string from null is undefined.
  const char* text = archive_error_string(a);
  return VideoError::Archive{text ? std::string(text) : std::string("unreadable tar archive")};
}

// The last part of a regular file's path inside the destination; none for anything else.
std::optional<std::string> file_name_of(archive_entry* entry) {
  // A hard link can be reported as a regular file although its content belongs to another member,
  // so the link target is tested as well.
  if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr) return std::nullopt;
  const char* path = archive_entry_pathname(entry);
  if (path == nullptr) return std::nullopt;
  std::optional<std::string> inside = engine::zipdir::enclosed_path(path);
  if (!inside) return std::nullopt;
  return member_file_name(*inside);
}

// The current member's data into a new staging file for `name` in `destination`, flushed.
std::expected<std::filesystem::path, VideoError> write_staged(archive* a, const std::filesystem::path& destination,
                                                              std::string_view name) {
  std::filesystem::path target = tools::staging_path(destination, name);
  // O_NOFOLLOW makes the open fail when the name itself is a symbolic link, instead of writing to
  // its target. O_TRUNC empties a file left there earlier.
  platform::Fd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return std::unexpected(VideoError::io(errno));
  while (true) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(a, &block, &size, &offset);
    if (status == ARCHIVE_EOF) break;
    // libarchive's codes fall with severity, so a mere warning passes and the block is still used.
    if (status < ARCHIVE_WARN) return std::unexpected(archive_error(a));
    // A sparse member's hole reads as zeros: write at the block's offset.
    const char* bytes = static_cast<const char*>(block);
    std::size_t done = 0;
    // pwrite may take only part of a block, so the loop goes on from `done`: after 40,000 of
    // 65,536 bytes it asks for the remaining 25,536. An interrupted call is repeated, and a write
    // of 0 bytes counts as an error because it would otherwise loop forever.
    while (done < size) {
      const ssize_t wrote = ::pwrite(file.get(), bytes + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
      if (wrote < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(VideoError::io(errno));
      }
      if (wrote == 0) return std::unexpected(VideoError::io(EIO));
      done += static_cast<std::size_t>(wrote);
    }
  }
  if (::fsync(file.get()) != 0) return std::unexpected(VideoError::io(errno));
  // release() gives up ownership first, so the destructor does not close the descriptor a second
  // time. The result is checked because some file systems report a failed write only here.
  if (::close(file.release()) != 0) return std::unexpected(VideoError::io(errno));
  return target;
}

}  // namespace

std::expected<std::map<std::string, std::filesystem::path>, VideoError> extract_tar_xz_entries(
    const std::filesystem::path& archive_path, std::span<const std::string> wanted,
    const std::filesystem::path& destination) {
  // Declared before the reader and so destroyed after it: the descriptor stays open for as long as
  // libarchive may use it, and libarchive does not close it itself.
  platform::Fd fd(::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(VideoError::io(errno));
  ArchivePtr a(archive_read_new());
  if (!a) return std::unexpected(VideoError::io(ENOMEM));
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_tar(a.get());
  archive_read_support_format_gnutar(a.get());
  if (archive_read_open_fd(a.get(), fd.get(), kReadBlock) != ARCHIVE_OK) return std::unexpected(archive_error(a.get()));
  std::map<std::string, std::filesystem::path> extracted;
  while (true) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return std::unexpected(archive_error(a.get()));
    std::optional<std::string> name = file_name_of(entry);
    // The first member with a wanted name wins; a later one of the same name in another directory
    // is ignored. Skipping needs no reading here, as the next header call passes over unread data.
    if (!name || std::find(wanted.begin(), wanted.end(), *name) == wanted.end() || extracted.contains(*name)) continue;
    auto target = write_staged(a.get(), destination, *name);
    if (!target) return std::unexpected(std::move(target.error()));
    extracted.emplace(std::move(*name), std::move(*target));
  }
  // A wanted name the archive does not contain is no error: it is simply absent from the map, so
  // the caller has to look for each name it needs.
  return extracted;
}

}  // namespace nuvex::video::media
