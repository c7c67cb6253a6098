#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

namespace nuvex::core::capture {

// The user's own folder for fetched .torrent files: "vandu-torrents" in $XDG_RUNTIME_DIR when that
// is set, else "vandu-torrents-<uid>" in $TMPDIR (default /tmp), so no other user can name it first.
std::filesystem::path kept_torrent_folder(const platform::Environment& env);

// Writes a fetched .torrent file into the folder above as "<8 hex digits>-<name>", the name
// sanitized and given ".torrent" unless it ends so (any case); gives the file's full path. The
// folder is made 0700 (with missing parents) and refused when it is a link, not a folder, owned
// by another user or open to others; the file is created new (never through a link), mode 0600.
// Errors are the system's text with the path, or the refusal.
std::expected<std::filesystem::path, std::string> keep_torrent_file(
    std::string_view name, std::span<const std::uint8_t> bytes, const platform::Environment& env);
std::expected<std::filesystem::path, std::string> keep_torrent_file(std::string_view name,
                                                                    std::span<const std::uint8_t> bytes);

}  // namespace nuvex::core::capture
