#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/storage/file.hpp"

namespace nuvex::engine::storage {

// Where a download is written while it runs, and where it will live when finished.
struct PreparedOutput {
  std::filesystem::path final_path;
  std::filesystem::path part_path;  // final path + part suffix
  File file;                        // the part file, open for reading and writing
  // The part file of the wanted name, left by an earlier download (an interrupted run, a full
  // disk, a checksum mismatch), which made this download take another name.
  std::optional<std::filesystem::path> part_in_the_way;
};

// What the user is told when a part file made the download take another name: "a part file of
// an earlier download is in the way: <part path>; this download is saved as <final path>".
std::optional<std::string> part_in_the_way_notice(const PreparedOutput& output);

// Creates the destination folder, checks the free space (when `sized`, for `total` bytes), picks
// the final name under the destination's conflict policy and creates the part file, sized sparse
// to `total` when `sized`. `name` is the already sanitized name the server suggested; a
// destination file name that is not blank is used instead (sanitized). An existing part file
// always belongs to another download and is never opened, under any policy: rename and overwrite
// take the next free numbered name (noted in `part_in_the_way`), fail gives FileExists {part
// path}. Disk failures name the folder or the part file. Overwrite replaces the
// final file only at the move. `earlier_final_path` (a restart that keeps its name) skips the name
// choice and reuses that path, emptying its old part file. `before_create` is called with the final
// and part path before each attempt at creating the part file.
using BeforePartFile = std::function<void(const std::filesystem::path& final_path, const std::filesystem::path& part_path)>;
std::expected<PreparedOutput, records::EngineError> prepare_output(
    const records::Destination& destination, std::string_view name, std::string_view suffix,
    bool sized, std::uint64_t total,
    const std::optional<std::filesystem::path>& earlier_final_path = std::nullopt,
    const BeforePartFile& before_create = {});

}  // namespace nuvex::engine::storage
