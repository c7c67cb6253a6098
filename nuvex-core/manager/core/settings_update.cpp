/*
 * Hands each settings call of the Core to the object in m_->settings_ and returns its result or
 * error unchanged, with no lock, check or event added here. The Core constructor creates that
 * object last, so nothing earlier in it may call these.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/settings/live_settings.hpp"

// The settings operations, forwarded to the settings component (manager/settings/).
namespace nuvex::core::manager::core {

settings::Settings Core::settings() const { return m_->settings_->current(); }

std::expected<settings::Settings, CoreError> Core::update_settings(const json::Value& patch) {
  return m_->settings_->update(patch);
}

std::expected<bool, CoreError> Core::toggle_speed_limiter() { return m_->settings_->toggle_speed_limiter(); }

std::expected<std::string, CoreError> Core::export_settings() const { return m_->settings_->export_text(); }

std::expected<settings::Settings, CoreError> Core::import_settings(std::string_view text) {
  return m_->settings_->import_text(text);
}

}  // namespace nuvex::core::manager::core
