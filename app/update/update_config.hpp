#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/atomic_file.hpp"

// The self-updater's whole persistent state: `updates.json` in the data folder.
namespace nuvex::app::update {

inline constexpr std::string_view kUpdatesFileName = "updates.json";
inline constexpr std::string_view kUpdatesTempName = "updates.json.tmp";
inline constexpr std::string_view kStableChannel = "stable";
inline constexpr std::string_view kDeveloperChannel = "developer";
// History entries kept, the oldest dropped first.
inline constexpr std::size_t kHistoryLimit = 50;

struct UpdateConfig {
  // "stable" or "developer"; any other stored value stays and counts as stable.
  std::string channel{kStableChannel};
  std::string stable_feed;  // an HTTPS address or a local folder; empty: none
  std::string dev_feed;
  std::vector<json::Value> history;  // oldest first, written back as stored
  json::Value pending;               // the installation in flight, or null
  std::optional<std::string> last_error;

  // The feed text of the channel in force: the developer feed for "developer", else the stable one.
  const std::string& channel_feed() const { return channel == kDeveloperChannel ? dev_feed : stable_feed; }
  friend bool operator==(const UpdateConfig&, const UpdateConfig&) = default;
};
constexpr auto json_record(std::type_identity<UpdateConfig>) {
  using json::field;
  using C = UpdateConfig;
  return json::record<C>("UpdateConfig", field("channel", &C::channel), field("stableFeed", &C::stable_feed),
                         field("devFeed", &C::dev_feed), field("history", &C::history), field("pending", &C::pending),
                         field("lastError", &C::last_error))
      .defaulted();
}

// `updates.json` in the data folder.
std::filesystem::path update_config_path(const std::filesystem::path& data_dir);

// The record in the file, or the defaults when it cannot be read or is not one object of the
// record's shape (a null `channel`, a `history` that is no array, a key twice). An empty channel
// loads as "stable". Never fails and logs nothing.
UpdateConfig load_update_config(const std::filesystem::path& file);

// The record's two-space text, keys in field order, `pending` and `lastError` always written.
std::string update_config_text(const UpdateConfig& config);

// Writes the record through `updates.json.tmp`, renamed over the file; a failure keeps the old
// file and is only logged (the callers go on as if it had been saved).
void save_update_config(const std::filesystem::path& file, const UpdateConfig& config);
// The same through a given writer (tests fail the rename).
using AtomicTextWrite = std::expected<platform::AtomicWriteResult, platform::AtomicWriteError> (*)(
    const std::filesystem::path& path, std::string_view text, mode_t mode, const platform::AtomicWriteOptions& options);
void save_update_config_with(AtomicTextWrite write, const std::filesystem::path& file, const UpdateConfig& config);

// Appends one entry and drops the oldest beyond 50.
void push_update_history(UpdateConfig& config, json::Value entry);

}  // namespace nuvex::app::update
