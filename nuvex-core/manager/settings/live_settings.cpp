/*
 * Keeps one settings tree in memory and changes it by copying, editing, storing and swapping. Each
 * method that changes settings holds the update lock from reading the tree to the end of commit,
 * so no change is built on a tree that another one is about to replace. Readers take only the
 * inner lock for the time of a copy, so they wait neither for the store nor for the callback.
 */
#include "nuvex-core/manager/settings/live_settings.hpp"

#include <utility>

#include "nuvex-core/settings/exchange.hpp"
#include "nuvex-core/settings/stored_text.hpp"

namespace nuvex::core::manager::live_settings {

namespace {
constexpr std::string_view kSettingsRowKey = "settings";
}  // namespace

LiveSettings::LiveSettings(settings::Settings initial, store::Store& store,
                           std::shared_ptr<const platform::DataProtection> protection,
                           settings::DownloadDirSource download_dir, Committed committed)
    : store_(&store),
      protection_(std::move(protection)),
      download_dir_(std::move(download_dir)),
      committed_(std::move(committed)),
      current_(std::move(initial)) {}

// Returns a copy made under the lock, so the caller's tree stays whole while a later commit
// replaces the member.
settings::Settings LiveSettings::current() const {
  std::lock_guard lock(current_mutex_);
  return current_;
}

std::expected<settings::Settings, core::CoreError> LiveSettings::update(const json::Value& patch) {
  std::lock_guard update(update_mutex_);
  settings::Settings next = current();
  // The patch goes into the local copy, so one that is refused partway leaves the current tree as
  // it was.
  if (auto patched = next.apply_patch(patch, download_dir_); !patched) {
    return std::unexpected(core::CoreError{"invalid settings", patched.error().message()});
  }
  return commit(std::move(next));
}

std::expected<bool, core::CoreError> LiveSettings::toggle_speed_limiter() {
  // The flag is read under the update lock, so two toggles at once turn it over twice.
  std::lock_guard update(update_mutex_);
  settings::Settings next = current();
  next.downloads.speed_limiter_enabled = !next.downloads.speed_limiter_enabled;
  auto committed = commit(std::move(next));
  if (!committed) return std::unexpected(committed.error());
  return committed->downloads.speed_limiter_enabled;
}

// Works from one snapshot without the update lock, so an update running meanwhile is either wholly
// in the text or not in it at all.
std::expected<std::string, core::CoreError> LiveSettings::export_text() const {
  auto text = settings::export_text(current());
  if (!text) return std::unexpected(core::CoreError{text.error().message(), std::nullopt});
  return std::move(*text);
}

std::expected<settings::Settings, core::CoreError> LiveSettings::import_text(std::string_view text) {
  // The secrets and program fields are kept from the tree the import replaces, so the patch is
  // made under the update lock.
  std::lock_guard update(update_mutex_);
  settings::Settings next = current();
  auto patch = settings::import_patch(next, text, download_dir_);
  if (!patch) return std::unexpected(core::CoreError{"not a VANDU settings file", patch.error().message()});
  if (auto patched = next.apply_patch(*patch, download_dir_); !patched) {
    return std::unexpected(core::CoreError{"invalid settings", patched.error().message()});
  }
  return commit(std::move(next));
}

std::expected<settings::Settings, core::CoreError> LiveSettings::commit(settings::Settings next) {
  auto text = settings::to_stored_text(next, *protection_);
  if (!text) return std::unexpected(core::CoreError{text.error().message(), std::nullopt});
  if (auto stored = store_->put_setting(kSettingsRowKey, *text); !stored) {
    return std::unexpected(core::CoreError{stored.error().message(), std::nullopt});
  }
  {
    std::lock_guard lock(current_mutex_);
    current_ = next;
  }
  // The settings lock is free again here, so the callback may call current(). It must not call
  // update, toggle_speed_limiter or import_text on this thread: the update lock is still held, and
  // a std::mutex cannot be locked twice by one thread.
  committed_(next);
  return next;
}

}  // namespace nuvex::core::manager::live_settings
