#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace nuvex::video::tools {

// The name a replaced target is moved aside to: its extension (after the file name's last ".",
// not a leading one) replaced by "old-{number}", or ".old-{number}" appended without one:
// ffmpeg -> ffmpeg.old-3, archive.tar.xz -> archive.tar.old-3.
std::filesystem::path aside_path(const std::filesystem::path& target, std::uint64_t number);

// Moves `source` onto `target` (both in one folder). A rename replaces a file directly, also a
// running program; when it cannot (a folder is in the way), the target is moved aside under
// `aside_path` with the next staging number, the source is moved in, and the aside copy is
// removed when it can be (what stays is left to the start-up clean-up). When the source cannot
// follow, the old target is moved back first, so the tool is never left missing. The error is
// that of the first rename, or of the second when the target was moved aside.
std::expected<void, std::error_code> replace_path(const std::filesystem::path& source,
                                                  const std::filesystem::path& target);

}  // namespace nuvex::video::tools
