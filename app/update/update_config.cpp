/*
 * Loads and saves the updater's state as one record, rewritten whole at each save. Neither
 * direction reports failure to the caller: loading falls back to defaults, saving logs a warning.
 */
#include "app/update/update_config.hpp"

#include "app/update/update_log.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/whole_file.hpp"

namespace nuvex::app::update {

std::filesystem::path update_config_path(const std::filesystem::path& data_dir) { return data_dir / kUpdatesFileName; }

UpdateConfig load_update_config(const std::filesystem::path& file) {
  UpdateConfig config;
  auto text = platform::read_whole_file(file);
  if (text) {
    // Replaced only by a fully read record, so a bad file leaves the defaults, never a partial
    // mix.
    if (auto read = json::read_text<UpdateConfig>(*text)) config = std::move(*read);
  }
  if (config.channel.empty()) config.channel = kStableChannel;
  return config;
}

std::string update_config_text(const UpdateConfig& config) {
  // Every member is a string or a value tree, so the writer cannot refuse it.
  auto text = json::write_pretty_text(config);
  return text ? std::move(*text) : std::string();
}

void save_update_config_with(AtomicTextWrite write, const std::filesystem::path& file, const UpdateConfig& config) {
  const std::string text = update_config_text(config);
  // The temporary file shares the target's folder, so the rename stays within one directory.
  const platform::AtomicWriteOptions options{.temp_path = file.parent_path() / kUpdatesTempName, .skip_unchanged = false};
  // Mode 0600: only the owner may read or write the file.
  auto written = write(file, text, 0600, options);
  if (!written) log::warn(kLogTarget, "cannot save the update state: " + written.error().message());
}

void save_update_config(const std::filesystem::path& file, const UpdateConfig& config) {
  save_update_config_with(static_cast<AtomicTextWrite>(&platform::write_file_atomic), file, config);
}

void push_update_history(UpdateConfig& config, json::Value entry) {
  config.history.push_back(std::move(entry));
  if (config.history.size() > kHistoryLimit) {
    // Removes the whole excess at once from the front: 53 loaded or pushed entries lose the first
    // 3.
    config.history.erase(config.history.begin(),
                         config.history.begin() + static_cast<std::ptrdiff_t>(config.history.size() - kHistoryLimit));
  }
}

}  // namespace nuvex::app::update
