#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "nuvex-base/json/error.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-core/settings/settings.hpp"

// The document's forms outside the program: the export file, the diagnostics archive's copy and
// an imported file. Neither secret leaves in clear, and an imported file cannot name the programs
// that the application runs.
namespace nuvex::core::settings {

// What stands in place of a non-empty model-hub token in a masked copy.
inline constexpr std::string_view kTokenMask = "(set)";

// A copy with the secrets masked: `password` of `proxy` empty, a non-empty `token` of
// `huggingFace` as "(set)" (an empty one stays empty).
Settings masked_copy(const Settings& settings);

// The indented text of the masked copy: the export file and "settings.json" of the diagnostics
// archive.
json::Result<std::string> export_text(const Settings& settings);

// Writes an export file readable by the user alone (0600) with `platform::write_file_atomic`.
// Errors name the step and the file.
std::expected<void, std::string> write_export_file(const std::filesystem::path& path, std::string_view text);

// The patch that importing `file_text` applies to `current` (Core::import_settings hands it to
// Core::update_settings). The file is read with Settings::from_text, so keys it lacks take their
// defaults and shortcut entries it lacks remain after the merge. Two things are kept from
// `current`: a secret that the file carries empty or masked, and the fields that name programs to
// run (`antivirus.command`, `antivirus.args`, `video.ytdlpPath`, `video.ffmpegPath`), whose change
// by the file is logged and left out. Fails with the read error when the file does not read.
json::Result<json::Value> import_patch(const Settings& current, std::string_view file_text,
                                       const DownloadDirSource& source);

}  // namespace nuvex::core::settings
