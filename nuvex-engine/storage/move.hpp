#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/storage/move_outcome.hpp"

// Moving finished files to their final names under the download's conflict policy.
namespace nuvex::engine::storage {

// Moves `source` to `target` unless `target` exists; an existing target is never replaced, also
// when two moves race for it. The folders' entries are flushed before it returns.
std::expected<MoveOutcome, std::error_code> move_no_replace(const std::filesystem::path& source,
                                                            const std::filesystem::path& target);

// Moves a finished part file to its final name and returns where it ended up:
// overwrite replaces an existing file; fail gives FileExists {final path}; rename takes the final
// name or the first free numbered one (report (1) (1).pdf), FileExists {final path} when all
// 10000 are taken. Other failures are Io "cannot rename {part path}: {error}"; the part file then
// stays where it was.
std::expected<std::filesystem::path, records::EngineError> move_into_place(
    const std::filesystem::path& part_path, const std::filesystem::path& final_path,
    records::ConflictPolicy policy);

// Where move_into_place would put a file at this moment: under rename the final name or its first
// numbered candidate that is free, else the final path itself. A caller records it before the move,
// so a process killed right after the move still finds the file under the name it recorded.
std::filesystem::path planned_final_path(const std::filesystem::path& final_path, records::ConflictPolicy policy);

// The same for the finished output of a stream download, failing with Io
// "cannot move {output}: {error}".
std::expected<std::filesystem::path, records::EngineError> move_media_output(
    const std::filesystem::path& output, const std::filesystem::path& final_path,
    records::ConflictPolicy policy);

}  // namespace nuvex::engine::storage
