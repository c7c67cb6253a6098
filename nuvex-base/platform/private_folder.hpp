#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-base/platform/process/spawn.hpp"

// Folders of the user's own for short-lived files that others must not read or plant (fetched
// .torrent files, the video tool's cookie files).
namespace nuvex::platform {

// "<name>" in $XDG_RUNTIME_DIR when that is set, else "<name>-<uid>" in $TMPDIR (default /tmp),
// so no other user can name it first. Touches nothing.
std::filesystem::path private_runtime_folder(const Environment& env, std::string_view name);

enum class FolderMissing { create, fail };

// Opens the folder (O_DIRECTORY | O_NOFOLLOW), first making it 0700 with its missing parents
// unless `missing` says to fail, and checks that it is the user's own: a link or a non-folder,
// one owned by another user and one open to others are refused ("refusing <what> <path>: ...").
// Other failures are the system's text with the path.
std::expected<Fd, std::string> open_private_folder(const std::filesystem::path& folder, std::string_view what,
                                                  FolderMissing missing = FolderMissing::create);

}  // namespace nuvex::platform
