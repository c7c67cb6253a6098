/*
 * Moves a file without replacing the target, by rename if that works and otherwise by a copy. The
 * copy goes to a temporary file in the target's own folder, so its last step is again a rename
 * inside one folder, and the target name never shows a half-written file. The source is removed
 * only once the copy is flushed and in place. A failure carries its step, which tells the caller
 * whether the target was completed.
 */
#include "nuvex-engine/storage/move_or_copy.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"
#include "nuvex-engine/storage/detail/posix_fs.hpp"
#include "nuvex-engine/storage/file_io.hpp"
#include "nuvex-engine/storage/move.hpp"

namespace nuvex::engine::storage {
namespace {

constexpr std::string_view move_or_copy_log = "nuvex_engine::storage::move";
constexpr std::size_t copy_buffer_size = 1024 * 1024;

// Reads move the source's own cursor, so `from` must be freshly opened, while writes use the
// counted offset. A short read is fine: after 300 bytes the next block is written at 300.
std::expected<void, std::error_code> copy_bytes(const File& from, const File& to) {
  std::vector<std::byte> buffer(copy_buffer_size);
  std::uint64_t offset = 0;
  for (;;) {
    const ssize_t n = ::read(from.fd(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(detail::last_error());
    }
    if (n == 0) return {};
    const auto length = static_cast<std::size_t>(n);
    if (auto written = file_write_all_at(to, std::span(buffer.data(), length), offset); !written) {
      return written;
    }
    offset += length;
  }
}

// A fresh, exclusively created temporary file in `folder`.
std::expected<std::pair<File, std::filesystem::path>, std::error_code> temporary_in(
    const std::filesystem::path& folder) {
  std::string name = (folder.empty() ? std::filesystem::path(".") : folder) / ".vandu-move-XXXXXX";
  // mkostemp replaces the six X in `name` itself, so the string must be writable and holds the
  // real path afterwards.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(detail::last_error());
  return std::pair{File(fd), std::filesystem::path(name)};
}

// Copies the source into a temporary sibling of the target and moves that into place.
std::expected<MoveOutcome, std::error_code> copy_into_place(const std::filesystem::path& source,
                                                            const std::filesystem::path& target) {
  auto from = detail::open_file(source, O_RDONLY);
  if (!from) return std::unexpected(from.error());
  struct stat info {};
  // Asks the open descriptor and not the path, so type and mode belong to the very file whose
  // bytes are copied.
  if (::fstat(from->fd(), &info) != 0) return std::unexpected(detail::last_error());
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                                      : std::errc::operation_not_supported));
  }
  // Saves a useless copy when the target is already there. The name can still be taken during the
  // copy, which move_no_replace below then reports.
  if (naming::entry_exists(target)) return MoveOutcome::target_exists;

  auto temp = temporary_in(target.parent_path());
  if (!temp) return std::unexpected(temp.error());
  auto& [to, temp_path] = *temp;
  // Every failure between creating the temporary file and moving it leaves through here, otherwise
  // a partial hidden file would stay in the target's folder.
  auto fail = [&](std::error_code error) -> std::expected<MoveOutcome, std::error_code> {
    to.close();
    ::unlink(temp_path.c_str());
    return std::unexpected(error);
  };
  // mkostemp creates the file with mode 0600, so the source's mode is set explicitly. The mask
  // drops the file type bits: 0100644 becomes 0644.
  if (::fchmod(to.fd(), info.st_mode & 07777) != 0) return fail(detail::last_error());
  if (auto copied = copy_bytes(*from, to); !copied) return fail(copied.error());
  // The data is flushed before the file gets its target name; otherwise a power loss could leave
  // that name on incomplete content.
  if (auto synced = file_sync_data(to); !synced) return fail(synced.error());
  if (auto closed = to.close(); closed) return fail(closed);
  auto placed = move_no_replace(temp_path, target);
  // In both cases the temporary file still has its own name. After a successful move that name is
  // gone and there is nothing to remove.
  if (!placed || *placed == MoveOutcome::target_exists) {
    ::unlink(temp_path.c_str());
  }
  return placed;
}

}  // namespace

std::expected<MoveOutcome, MoveFailure> move_or_copy_no_replace(const std::filesystem::path& source,
                                                                const std::filesystem::path& target) {
  // A taken target is a final answer here too; only an error of the rename leads to the copy.
  if (auto renamed = move_no_replace(source, target); renamed) return *renamed;
  auto copied = copy_into_place(source, target);
  if (!copied) return std::unexpected(MoveFailure{MoveStep::copy, copied.error()});
  if (*copied == MoveOutcome::target_exists) return MoveOutcome::target_exists;
  if (::unlink(source.c_str()) != 0) {
    return std::unexpected(MoveFailure{MoveStep::remove_source, detail::last_error()});
  }
  // move_no_replace flushed the target's folder, so only the removal of the source's entry is left
  // to flush.
  if (auto synced = detail::sync_folder(source.parent_path()); !synced) {
    log::warn(move_or_copy_log, "cannot flush folder after move",
              {{"folder", source.parent_path().string()}, {"error", synced.error().message()}});
  }
  return MoveOutcome::moved;
}

}  // namespace nuvex::engine::storage
