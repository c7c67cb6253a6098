#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// What the browser extension's requests and hellos told: its version and install type, the time
// each browser last said hello and the last request's time. Read from the data folder's three
// files at start; each change rewrites its file whole and best effort (a failed write is dropped
// without a log line and the record keeps the new values).
namespace nuvex::core::manager::presence {

class ExtensionPresence {
 public:
  // Now in Unix milliseconds (the Core's local clock).
  using UnixNow = std::function<std::int64_t()>;

  // Reads "extension-version", "extension-seen" and "extension-browsers.json" from `data_dir`.
  ExtensionPresence(std::filesystem::path data_dir, UnixNow unix_now_ms);
  ExtensionPresence(const ExtensionPresence&) = delete;
  ExtensionPresence& operator=(const ExtensionPresence&) = delete;

  std::optional<std::string> version() const;
  std::optional<std::string> install_type() const;
  std::map<std::string, std::int64_t> browsers() const;
  std::int64_t seen() const { return seen_.load(); }

  // Marks a request of the extension at `now` (Unix ms): swapped into the last-seen time; when
  // `now` is more than 60 s after the time swapped out, "extension-seen" is rewritten.
  void mark_seen(std::int64_t now);
  // Whether the extension counts as connected now: heard from (last seen at least 1) less than
  // 600,000 ms ago.
  bool connected() const;
  // What a hello reports: the browser's time set to `now` (the whole map rewritten to
  // "extension-browsers.json"); with a version, the version and install type replaced and
  // "extension-version" rewritten when either differs.
  void record_hello(const std::optional<std::string>& browser, const std::optional<std::string>& version,
                    const std::optional<std::string>& install_type, std::int64_t now);
  // Whether the extension is older than `app_version`: never for the "admin" and "normal" install
  // types, nor without a reported version.
  bool outdated(std::string_view app_version) const;

 private:
  std::filesystem::path data_dir_;
  UnixNow unix_now_ms_;
  std::atomic<std::int64_t> seen_{0};
  // The version and install type each behind its own lock; where both are taken the version lock
  // comes first. The browsers map has a third.
  mutable std::mutex version_mutex_;  // "extension version lock"
  std::optional<std::string> version_;
  mutable std::mutex install_type_mutex_;  // "extension install-type lock"
  std::optional<std::string> install_type_;
  mutable std::mutex browsers_mutex_;  // "extension browsers lock"
  std::map<std::string, std::int64_t> browsers_;
};

}  // namespace nuvex::core::manager::presence
