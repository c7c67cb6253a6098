#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

// A folder of the user's own for short-lived files (fetched torrents, the video tools' temporary
// files): in $XDG_RUNTIME_DIR when set, else in $TMPDIR (default /tmp) with the user id in its
// name, so that another local user cannot plant it, or links in it, first.
namespace nuvex::platform {

// "<name>" in $XDG_RUNTIME_DIR, else "<name>-<uid>" in $TMPDIR or /tmp. Touches nothing.
std::filesystem::path user_private_folder(const Environment& env, std::string_view name);

// Opens the folder (O_DIRECTORY, never through a link), making it 0700 with its missing parents
// first; refused when it is a link or no folder, owned by another user or open to others. The
// caller closes the descriptor. `what` names the folder in the refusals ("refusing torrent folder
// /run/user/1000/vandu-torrents: owned by another user").
std::expected<int, std::string> open_private_folder(const std::filesystem::path& folder, std::string_view what);

// The same, closing the descriptor at once: the folder is there and safe to create files in.
std::expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder, std::string_view what);

}  // namespace nuvex::platform
