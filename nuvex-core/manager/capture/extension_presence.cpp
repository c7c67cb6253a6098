#include <string>
#include <string_view>
#include <utility>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-core/manager/capture/extension_connected.hpp"
#include "nuvex-core/manager/core/core.hpp"

// The extension's presence record and its three files in the data folder. The files are written
// whole and best effort: a failed write is dropped without a log line.
namespace nuvex::core::manager::core {

namespace {

constexpr mode_t kPresenceFileMode = 0600;

void write_presence_file(const std::filesystem::path& path, std::string_view text) {
  (void)platform::write_file_atomic(path, text, kPresenceFileMode);
}

constexpr std::uint64_t kSeenRewriteMs = 60000;  // "extension-seen" is rewritten after a quiet minute

// `now - before` for `now` after `before`, without overflowing on extreme values; 0 otherwise.
std::uint64_t millis_after(std::int64_t before, std::int64_t now) {
  return now > before ? static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(before) : 0;
}

}  // namespace

}  // namespace nuvex::core::manager::core

namespace nuvex::core::manager::capture {

bool extension_connected_at(std::int64_t seen, std::int64_t now) {
  return seen >= 1 && core::millis_after(seen, now) < kExtensionConnectedForMs;
}

}  // namespace nuvex::core::manager::capture

namespace nuvex::core::manager::core {

void Core::mark_extension_seen(std::int64_t now) {
  const std::int64_t before = extension_seen_.exchange(now);
  if (millis_after(before, now) > kSeenRewriteMs) write_presence_file(data_dir_ / "extension-seen", std::to_string(now));
}

bool Core::extension_connected() const {
  return capture::extension_connected_at(extension_seen_.load(), unix_now_ms());
}

void Core::record_extension_hello(const std::optional<std::string>& browser, const std::optional<std::string>& version,
                                  const std::optional<std::string>& install_type, std::int64_t now) {
  if (browser) {
    std::lock_guard lock(extension_browsers_mutex_);
    extension_browsers_.insert_or_assign(*browser, now);
    json::Object map;
    for (const auto& [name, seen] : extension_browsers_) map.emplace(name, json::Value(seen));
    write_presence_file(data_dir_ / "extension-browsers.json", json::to_text(json::Value(std::move(map))));
  }
  if (!version) return;  // an install type without a version changes nothing
  std::lock_guard version_lock(extension_version_mutex_);
  std::lock_guard install_type_lock(extension_install_type_mutex_);
  if (extension_version_ == version && extension_install_type_ == install_type) return;
  write_presence_file(data_dir_ / "extension-version", *version + "\n" + install_type.value_or(""));
  extension_version_ = version;
  extension_install_type_ = install_type;
}

}  // namespace nuvex::core::manager::core
