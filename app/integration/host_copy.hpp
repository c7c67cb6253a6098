#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>

#include "app/integration/integration_site.hpp"

// Which host program the browsers are told to start.
namespace nuvex::app::integration {

inline constexpr std::string_view kHostProgramName = "vandu-native-host";
// Set when the program runs from an AppImage, whose unpacked folder changes from run to run.
inline constexpr std::string_view kAppImageVariable = "APPIMAGE";

// Whether the program is the one of this build's own folder (a development build, not installed).
bool runs_from_build_folder(const std::optional<std::filesystem::path>& program);

// The host beside the running program; for the program in its build folder without a host beside
// it, the host of the same build; the bare name when the program's path is unknown.
std::filesystem::path bundled_host(const std::optional<std::filesystem::path>& program);

// Writes the data folder's "app-path" (the program the host starts when none runs), replacing it.
std::expected<void, std::string> write_app_path(const IntegrationSite& site, const std::string& program);

// The host to register. Without APPIMAGE: the bundled host, and nothing is written. With it: the
// stable copy "bin/vandu-native-host" in the data folder, refreshed from the bundled host
// (through "vandu-native-host.tmp", mode 0755) unless both are missing or hold the same bytes,
// and "app-path" rewritten with the AppImage's path for the host to start. A failure there is
// logged and gives the bundled host.
std::filesystem::path install_native_host(const IntegrationSite& site);

}  // namespace nuvex::app::integration
