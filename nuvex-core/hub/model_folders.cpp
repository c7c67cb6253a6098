#include "nuvex-core/hub/model_folders.hpp"

#include <system_error>

#include "nuvex-base/platform/folders.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::hub {

std::filesystem::path hub_folder(const settings::Settings& settings) {
  std::string_view folder = text::trim(settings.hugging_face.folder);
  if (!folder.empty()) return std::filesystem::path(folder);
  return settings.downloads.default_dir / "Models";
}

std::optional<std::filesystem::path> lm_studio_models_dir(const platform::Environment& env) {
  const std::filesystem::path profile = platform::home_dir(env);
  if (profile.empty()) return std::nullopt;
  for (std::filesystem::path candidate : {profile / ".lmstudio" / "models", profile / ".cache" / "lm-studio" / "models"}) {
    std::error_code error;
    if (std::filesystem::is_directory(candidate, error)) return candidate;
  }
  return std::nullopt;
}

}  // namespace nuvex::core::hub
