#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The browser extension that ships with the program, for the user to load by hand.
namespace nuvex::app::integration {

// The program's resource folder: "share/vandu" beside the folder that holds the program's folder.
std::optional<std::filesystem::path> resource_dir(const std::optional<std::filesystem::path>& program);

// "pages" in the resource folder when it holds an index.html (an installed layout); else none, and
// the program serves the pages compiled into it.
std::optional<std::filesystem::path> installed_pages_dir(const std::optional<std::filesystem::path>& program);

// "extension" in the resource folder when it exists; else, for development builds, the
// repository's "extension/build" (canonical) when it exists; else none.
std::optional<std::filesystem::path> locate_extension_dir(const std::optional<std::filesystem::path>& program);

// The "firefox" or "chromium" folder of locate_extension_dir as text (not tested to exist).
std::optional<std::string> extension_folder_for(bool firefox, const std::optional<std::filesystem::path>& program);

}  // namespace nuvex::app::integration
