#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/core/core_error.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/store.hpp"

// The settings the Core runs with. Updates run one at a time (the "settings-update lock"): the
// patched tree is stored first and only then made current and handed to the holder to apply and
// announce, so a failed write changes nothing. The current tree sits behind the "settings lock",
// a leaf: nothing else is taken while it is held, so it may be read under any other lock.
namespace nuvex::core::manager::live_settings {

class LiveSettings {
 public:
  // Told of each tree once it is stored and current, under the update lock.
  using Committed = std::function<void(const settings::Settings&)>;

  LiveSettings(settings::Settings initial, store::Store& store, std::shared_ptr<const platform::DataProtection> protection,
               settings::DownloadDirSource download_dir, Committed committed);
  LiveSettings(const LiveSettings&) = delete;
  LiveSettings& operator=(const LiveSettings&) = delete;

  settings::Settings current() const;
  // Errors: "invalid settings" (cause: the read error), or the store's message.
  std::expected<settings::Settings, core::CoreError> update(const json::Value& patch);
  // Turns `downloads.speedLimiterEnabled` over; the new state.
  std::expected<bool, core::CoreError> toggle_speed_limiter();
  // The export file's text: indented, both secrets masked.
  std::expected<std::string, core::CoreError> export_text() const;
  // Applies an export file's text as a patch, keeping the current secrets where the file has them
  // empty or masked and the fields that name programs. Error: "not a VANDU settings file".
  std::expected<settings::Settings, core::CoreError> import_text(std::string_view text);

 private:
  // Stores `next`, then makes it current and tells the holder; the update lock is held.
  std::expected<settings::Settings, core::CoreError> commit(settings::Settings next);

  store::Store* store_;
  std::shared_ptr<const platform::DataProtection> protection_;
  settings::DownloadDirSource download_dir_;
  Committed committed_;
  std::mutex update_mutex_;  // the settings-update lock, taken before the store's
  mutable std::mutex current_mutex_;  // the settings lock (a leaf)
  settings::Settings current_;
};

}  // namespace nuvex::core::manager::live_settings
