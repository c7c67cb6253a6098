#pragma once

#include <filesystem>
#include <optional>
#include <unordered_set>

namespace nuvex::core::manager::placement {

struct PathHash {
  std::size_t operator()(const std::filesystem::path& path) const { return std::filesystem::hash_value(path); }
};

// The outputs a plan has already handed out, compared as paths, exactly.
using PlannedOutputs = std::unordered_set<std::filesystem::path, PathHash>;

// A path for a new output that is free both on disk (no entry of any kind, a dangling link
// included) and among the planned outputs: the wanted path, else its numbered forms "movie (2).mp4"
// up to "movie (9999).mp4" in the same folder ("archive.tar (2).gz", ".config (2)", "notes (2)").
// The name is taken as text, ill-formed UTF-8 replaced. None when every candidate is taken, so the
// caller never writes over a file. The result is not added to `planned`.
std::optional<std::filesystem::path> unique_output_path(const std::filesystem::path& wanted,
                                                        const PlannedOutputs& planned);

}  // namespace nuvex::core::manager::placement
