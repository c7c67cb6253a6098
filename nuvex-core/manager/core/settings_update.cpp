#include <mutex>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/settings/stored_text.hpp"

namespace nuvex::core::manager::core {

namespace {

constexpr std::string_view kSettingsKey = "settings";

}  // namespace

std::expected<settings::Settings, CoreError> Core::update_settings(const json::Value& patch) {
  std::lock_guard update(settings_update_mutex_);
  settings::Settings next = settings();
  if (auto patched = next.apply_patch(patch, download_dir_); !patched) {
    return std::unexpected(CoreError{"invalid settings", patched.error().message()});
  }
  return commit_settings(std::move(next));
}

std::expected<bool, CoreError> Core::toggle_speed_limiter() {
  // The flag is read under the update lock, so two toggles at once turn it over twice.
  std::lock_guard update(settings_update_mutex_);
  settings::Settings next = settings();
  next.downloads.speed_limiter_enabled = !next.downloads.speed_limiter_enabled;
  auto committed = commit_settings(std::move(next));
  if (!committed) return std::unexpected(committed.error());
  return committed->downloads.speed_limiter_enabled;
}

std::expected<settings::Settings, CoreError> Core::commit_settings(settings::Settings next) {
  auto text = settings::to_stored_text(next, *protection_);
  if (!text) return std::unexpected(CoreError{text.error().message(), std::nullopt});
  if (auto stored = store_.put_setting(kSettingsKey, *text); !stored) {
    return std::unexpected(CoreError{stored.error().message(), std::nullopt});
  }
  {
    std::lock_guard lock(state_mutex_);
    state_.settings = next;
  }
  apply_settings();
  emit(event::SettingsChanged{next});
  return next;
}

}  // namespace nuvex::core::manager::core
