#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-native-host/registration/browser.hpp"

// The host manifests: one file per browser family in the manifest folder, naming the host
// program and the extensions that may start it.
namespace nuvex::native_host::registration {

// The manifests' `name`, the stem of both manifest files and of every browser's link.
inline constexpr std::string_view kNativeHostName = "com.quorvale.vandu";
inline constexpr std::string_view kManifestDescription = "VANDU download manager browser integration";

// The family manifest of `browser` in `folder`: "com.quorvale.vandu.chromium.json" or
// "com.quorvale.vandu.firefox.json", joined without normalising.
std::filesystem::path manifest_path(Browser browser, const std::filesystem::path& folder);

// "chrome-extension://<id>/"; an id that already starts with "chrome-extension://" is kept,
// with a "/" added when it lacks the final one. Nothing else of the id is checked.
std::string chrome_origin(std::string_view id);
std::vector<std::string> chrome_origins(std::span<const std::string> ids);

// The manifest objects: `allowed_origins` (one origin per Chrome id, duplicates kept) or
// `allowed_extensions` (the Firefox ids as given), `description`, `name`, `path` (the host
// program as given, ill-formed UTF-8 replaced), `type` "stdio".
json::Value chromium_manifest(const std::filesystem::path& host, std::span<const std::string> chrome_ids);
json::Value firefox_manifest(const std::filesystem::path& host, std::span<const std::string> firefox_ids);

// The file's bytes: keys in byte order, two spaces a level, a final line feed. A file that
// already holds exactly these bytes is left alone.
std::string manifest_text(const json::Value& manifest);

// The string elements of an array, in order; other elements are skipped.
std::vector<std::string> json_strings(const json::Array& array);

}  // namespace nuvex::native_host::registration
