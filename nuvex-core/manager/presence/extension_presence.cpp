/*
 * Tracks what the browser extension last reported, answering from memory and writing changes to
 * the data folder. The last-seen time is atomic, while the other records sit behind locks, so
 * requests and readers can run on different threads. Hellos update the browser times and version
 * details; ordinary requests update only the last-seen time, from which the connected state is
 * worked out.
 */
#include "nuvex-core/manager/presence/extension_presence.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-core/capture/version_order.hpp"
#include "nuvex-core/manager/presence/extension_connected.hpp"
#include "nuvex-core/manager/presence/extension_records.hpp"

namespace nuvex::core::manager::presence {

namespace {

constexpr mode_t kPresenceFileMode = 0600;

void write_presence_file(const std::filesystem::path& path, std::string_view text) {
  (void)platform::write_file_atomic(path, text, kPresenceFileMode);
}

constexpr std::uint64_t kSeenRewriteMs = 60000;  // "extension-seen" is rewritten after a quiet minute

// `now - before` for `now` after `before`, without overflowing on extreme values; 0 otherwise.
std::uint64_t millis_after(std::int64_t before, std::int64_t now) {
  // Both values are converted before subtracting, so the result wraps to the true distance: from
  // -3 to 5 gives 8.
  return now > before ? static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(before) : 0;
}

}  // namespace

ExtensionPresence::ExtensionPresence(std::filesystem::path data_dir, UnixNow unix_now_ms)
    : data_dir_(std::move(data_dir)), unix_now_ms_(std::move(unix_now_ms)) {
  // No locks are needed here, as no other thread can hold the object yet.
  ExtensionVersion read = read_extension_version(data_dir_);
  version_ = std::move(read.version);
  install_type_ = std::move(read.install_type);
  seen_.store(read_extension_seen(data_dir_));
  browsers_ = read_extension_browsers(data_dir_);
}

std::optional<std::string> ExtensionPresence::version() const {
  std::lock_guard lock(version_mutex_);
  return version_;
}

std::optional<std::string> ExtensionPresence::install_type() const {
  std::lock_guard lock(install_type_mutex_);
  return install_type_;
}

std::map<std::string, std::int64_t> ExtensionPresence::browsers() const {
  std::lock_guard lock(browsers_mutex_);
  return browsers_;
}

void ExtensionPresence::mark_seen(std::int64_t now) {
  // The swap hands each of several concurrent requests a different earlier time to measure from. A
  // gap of exactly 60000 ms writes nothing; 60001 does.
  const std::int64_t before = seen_.exchange(now);
  if (millis_after(before, now) > kSeenRewriteMs) write_presence_file(data_dir_ / "extension-seen", std::to_string(now));
}

bool ExtensionPresence::connected() const { return capture::extension_connected_at(seen_.load(), unix_now_ms_()); }

void ExtensionPresence::record_hello(const std::optional<std::string>& browser, const std::optional<std::string>& version,
                                     const std::optional<std::string>& install_type, std::int64_t now) {
  if (browser) {
    // Held through the write, so two hellos cannot put an older map on disk after a newer one. It
    // is released before the version lock is taken.
    std::lock_guard lock(browsers_mutex_);
    browsers_.insert_or_assign(*browser, now);
    json::Object map;
    for (const auto& [name, seen] : browsers_) map.emplace(name, json::Value(seen));
    write_presence_file(data_dir_ / "extension-browsers.json", json::to_text(json::Value(std::move(map))));
  }
  if (!version) return;  // an install type without a version changes nothing
  std::lock_guard version_lock(version_mutex_);
  // Both locks stay held through the comparison, the write and the assignments, so the file and
  // the two fields change as a pair. Taking them in another order elsewhere could deadlock.
  std::lock_guard install_type_lock(install_type_mutex_);
  if (version_ == version && install_type_ == install_type) return;
  // The version is on the first line and the install type on the second, which is empty when none
  // was given.
  write_presence_file(data_dir_ / "extension-version", *version + "\n" + install_type.value_or(""));
  version_ = version;
  install_type_ = install_type;
}

bool ExtensionPresence::outdated(std::string_view app_version) const {
  // The two records are read one after the other, never under both locks.
  const std::optional<std::string> kind = install_type();
  // An absent install type equals neither string, so it goes on to the version comparison.
  if (kind == "admin" || kind == "normal") return false;
  const std::optional<std::string> reported = version();
  if (!reported) return false;
  return nuvex::core::capture::is_older_version(*reported, app_version);
}

}  // namespace nuvex::core::manager::presence

namespace nuvex::core::manager::capture {

bool extension_connected_at(std::int64_t seen, std::int64_t now) {
  // A `seen` later than `now`, as after the clock was set back, gives a distance of 0 and counts
  // as connected. At exactly 600000 ms the extension no longer does.
  return seen >= 1 && presence::millis_after(seen, now) < kExtensionConnectedForMs;
}

}  // namespace nuvex::core::manager::capture
