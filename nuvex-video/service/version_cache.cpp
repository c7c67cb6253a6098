/*
 * Keeps tool versions by path key and file stamp, in memory and, when a path is given, in a file.
 * A caller that `find_or_read` gives the turn is marked in `reading_`, reads the version without
 * the mutex, and must call `finish`, or callers with the same stamp keep waiting. Each change
 * raises `changes_`, and `save` writes until `saved_` has caught up.
 */
#include "nuvex-video/service/version_cache.hpp"

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-video/service/version_file.hpp"

namespace nuvex::video::service {
namespace {

constexpr std::string_view kLogTarget = "nuvex_video::service";

}  // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // The cast widens before the multiplication: 5 s and 7 ns give 5'000'000'007.
  return FileStamp{static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                   static_cast<std::uint64_t>(st.st_size)};
}

std::string path_key(const std::filesystem::path& path) {
  std::string key;
  for (const std::filesystem::path& part : path) {
    const std::string& text = part.native();
    if (text.empty() || text == ".") continue;
    // The root part is itself "/", so no second slash follows it: "/a/./b/" has the parts "/",
    // "a", ".", "b" and "", and gives "/a/b". A ".." is kept.
    if (!key.empty() && key.back() != '/') key += '/';
    key += text;
  }
  return key;
}

VersionCache::VersionCache(std::filesystem::path file) : file_(std::move(file)) {
  for (StoredVersion& stored : read_version_file(file_)) {
    // When a key is listed twice, the later entry wins.
    entries_.insert_or_assign(std::move(stored.key), Entry{stored.stamp, std::move(stored.version)});
  }
}

std::optional<std::string> VersionCache::find(const std::filesystem::path& path, const FileStamp& stamp) const {
  const std::string key = path_key(path);
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end() || it->second.stamp != stamp) return std::nullopt;
  return it->second.version;
}

VersionLookup VersionCache::find_or_read(const std::filesystem::path& path, const FileStamp& stamp, std::stop_token stop) {
  const std::string key = path_key(path);
  std::unique_lock lock(mutex_);
  while (true) {
    if (const auto it = entries_.find(key); it != entries_.end() && it->second.stamp == stamp) {
      return VersionLookup{it->second.version, false};
    }
    const auto reading = reading_.find(key);
    // Another stamp means the file changed during a read; the new mark replaces the old one, and
    // `finish` of the older reader leaves it alone.
    if (reading == reading_.end() || reading->second != stamp) {
      reading_.insert_or_assign(key, stamp);
      return VersionLookup{std::nullopt, true};
    }
    read_done_.wait(lock, stop, [&] {
      const auto now = reading_.find(key);
      return now == reading_.end() || now->second != stamp;
    });
    // No turn was given here, so the caller owes no `finish`. Without a stop, the loop looks
    // again: a stored version is returned, or the first waiter to get the mutex takes the turn.
    if (stop.stop_requested()) return VersionLookup{};
  }
}

void VersionCache::finish(const std::filesystem::path& path, const FileStamp& stamp, std::optional<std::string> version) {
  std::string key = path_key(path);
  std::unique_lock lock(mutex_);
  if (const auto it = reading_.find(key); it != reading_.end() && it->second == stamp) reading_.erase(it);
  bool changed = false;
  if (version) {
    const auto it = entries_.find(key);
    changed = it == entries_.end() || it->second.stamp != stamp || it->second.version != *version;
    if (changed) {
      entries_.insert_or_assign(std::move(key), Entry{stamp, std::move(*version)});
      ++changes_;
    }
  }
  lock.unlock();
  read_done_.notify_all();  // the waiters need not wait for the file
  if (!changed) return;
  lock.lock();
  save(lock);
}

void VersionCache::clear() {
  std::unique_lock lock(mutex_);
  entries_.clear();
  // Raised even when no entries were held, so that `save` runs and its empty list removes the
  // file.
  ++changes_;
  save(lock);
}

void VersionCache::save(std::unique_lock<std::mutex>& lock) {
  if (file_.empty() || saving_) return;
  saving_ = true;
  while (saved_ != changes_) {
    // Taken under the same lock as the copy: if `changes_` goes from 3 to 4 during the write,
    // `saved_` becomes 3 and the loop writes again.
    const std::uint64_t change = changes_;
    std::vector<StoredVersion> listed;
    listed.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) listed.push_back(StoredVersion{key, entry.stamp, entry.version});
    lock.unlock();
    const auto written = write_version_file(file_, listed);
    if (!written) log::warn(kLogTarget, "tool versions not kept: " + written.error());
    lock.lock();
    // Set after a failed write too, which keeps the loop from retrying forever; the next change
    // writes the whole list again.
    saved_ = change;
  }
  saving_ = false;
}

}  // namespace nuvex::video::service
