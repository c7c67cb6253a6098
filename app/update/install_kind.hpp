#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Whether this copy of the program may replace itself with an update.
namespace nuvex::app::update {

// The packaging marker's length: 24 fixed characters, then three naming the package kind.
inline constexpr std::size_t kPackagingMarkerSize = 27;

// The marker as this program file carries it now (the bundle maker rewrites its last three
// characters in the file's own section), read as the bytes up to the first NUL.
std::string_view packaging_marker();

// True when the marker is 27 characters ending in "RUN" (the self-extracting bundle) or "NSS",
// and no "portable.txt" (file or folder) stands beside the program file. "DEB", "RPM", "APP",
// "MSI", anything else and a never rewritten marker: false.
bool detect_install_kind(std::string_view marker, const std::optional<std::filesystem::path>& program);

// The same for the running program.
bool detect_install_kind();

}  // namespace nuvex::app::update
