#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace nuvex::platform {

// The steps of `write_file_atomic`, in order; an error names the one that failed.
enum class AtomicWriteStep { create, write, flush, close, rename, flush_folder };

std::string_view step_name(AtomicWriteStep step);

struct AtomicWriteError {
  AtomicWriteStep step = AtomicWriteStep::create;
  std::filesystem::path file;    // the file the step acted on: the temporary sibling, or the folder
  std::filesystem::path target;  // the file being written
  std::error_code code;

  // "cannot write /data/ipc.json.tmp: No space left on device"; a rename names both files.
  std::string message() const;
};

struct AtomicWriteOptions {
  // A fixed name for the temporary sibling, where the file's readers know it ("ipc.json.tmp"); it is
  // opened with O_TRUNC (a stale one from a killed run is reused, its mode narrowed to `mode`
  // before a byte is written) and never through a link. Empty:
  // a unique sibling, created with O_EXCL.
  std::filesystem::path temp_path{};
  // Leaves the file alone, without a write, when it already holds exactly these bytes.
  bool skip_unchanged = false;
};

enum class AtomicWriteResult { written, unchanged };

// The one durable replacement of a file: the bytes go to a temporary sibling created at `mode`
// (the process umask applies), are flushed with fsync, the sibling is renamed over `path` and the
// folder is flushed, so the file is either its old content or the new one, whatever happens. On a
// failure before the rename the old file is untouched and the temporary sibling removed.
std::expected<AtomicWriteResult, AtomicWriteError> write_file_atomic(const std::filesystem::path& path,
                                                                     std::span<const std::byte> bytes, mode_t mode,
                                                                     const AtomicWriteOptions& options = {});

std::expected<AtomicWriteResult, AtomicWriteError> write_file_atomic(const std::filesystem::path& path,
                                                                     std::string_view text, mode_t mode,
                                                                     const AtomicWriteOptions& options = {});

}  // namespace nuvex::platform
