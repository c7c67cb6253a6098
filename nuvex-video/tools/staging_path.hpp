#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace nuvex::video::tools {

// The next value of the process-wide counter (from 0, one atomic step per call) that the
// temporary names of `staging_path` and the aside names of replaced files share, so no two such
// names of one process are equal.
std::uint64_t next_staging_number();

// A fresh hidden temporary path in `folder` for a file or folder that a writer fills before moving
// it into place: ".{name}.{process id}-{nanoseconds of the second}-{counter}.part". Touches no
// file. The leading "." and the ".part" ending are what the start-up clean-up looks for.
std::filesystem::path staging_path(const std::filesystem::path& folder, std::string_view name);

}  // namespace nuvex::video::tools
