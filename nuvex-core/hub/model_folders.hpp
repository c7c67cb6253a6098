#pragma once

#include <filesystem>
#include <optional>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/settings.hpp"

// Where model files are saved.
namespace nuvex::core::hub {

// The models folder: the `huggingFace.folder` setting trimmed, when anything is left (as written,
// absolute or relative), else the default download folder with "Models" appended. Never fails,
// creates nothing.
std::filesystem::path hub_folder(const settings::Settings& settings);

// LM Studio's models folder: the profile folder's ".lmstudio/models", else
// ".cache/lm-studio/models", the first that is a directory; none when neither is or there is no
// profile folder (`platform::home_dir`).
std::optional<std::filesystem::path> lm_studio_models_dir(
    const platform::Environment& env = platform::ProcessEnvironment());

}  // namespace nuvex::core::hub
