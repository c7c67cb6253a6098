#include <mutex>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/settings/exchange.hpp"

namespace nuvex::core::manager::core {

std::expected<std::string, CoreError> Core::export_settings() const {
  auto text = settings::export_text(settings());
  if (!text) return std::unexpected(CoreError{text.error().message(), std::nullopt});
  return std::move(*text);
}

std::expected<settings::Settings, CoreError> Core::import_settings(std::string_view text) {
  // The secrets and program fields are kept from the tree the import replaces, so the patch is
  // made under the update lock.
  std::lock_guard update(settings_update_mutex_);
  settings::Settings next = settings();
  auto patch = settings::import_patch(next, text, download_dir_);
  if (!patch) return std::unexpected(CoreError{"not a VANDU settings file", patch.error().message()});
  if (auto patched = next.apply_patch(*patch, download_dir_); !patched) {
    return std::unexpected(CoreError{"invalid settings", patched.error().message()});
  }
  return commit_settings(std::move(next));
}

}  // namespace nuvex::core::manager::core
