#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "nuvex-engine/storage/move_outcome.hpp"

namespace nuvex::engine::storage {

// The step of move_or_copy_no_replace that failed.
enum class MoveStep {
  copy,           // copying the bytes to the target's folder (source unchanged, no partial target)
  remove_source,  // removing the source after a complete copy (both files are there)
};

struct MoveFailure {
  MoveStep step;
  std::error_code error;
  bool operator==(const MoveFailure&) const = default;
};

// Moves a file to `target` without ever replacing an existing target. A rename is tried first;
// where it cannot be done (another file system, or any other refusal) the source's bytes and mode
// are copied into a hidden temporary sibling of the target, flushed, moved into place without
// replacing, and then the source is removed. A failed copy removes its temporary file and leaves
// the source as it was; a failure to remove the source after a good copy keeps both files. The
// rename's own error is never reported: the copy decides. Only regular files are copied (a
// folder or link across file systems fails the copy).
std::expected<MoveOutcome, MoveFailure> move_or_copy_no_replace(const std::filesystem::path& source,
                                                                const std::filesystem::path& target);

}  // namespace nuvex::engine::storage
