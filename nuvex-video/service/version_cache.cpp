#include "nuvex-video/service/version_cache.hpp"

#include <sys/stat.h>

namespace nuvex::video::service {

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                   static_cast<std::uint64_t>(st.st_size)};
}

std::string path_key(const std::filesystem::path& path) {
  std::string key;
  for (const std::filesystem::path& part : path) {
    const std::string& text = part.native();
    if (text.empty() || text == ".") continue;
    if (!key.empty() && key.back() != '/') key += '/';
    key += text;
  }
  return key;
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
    if (reading == reading_.end() || reading->second != stamp) {
      reading_.insert_or_assign(key, stamp);
      return VersionLookup{std::nullopt, true};
    }
    read_done_.wait(lock, stop, [&] {
      const auto now = reading_.find(key);
      return now == reading_.end() || now->second != stamp;
    });
    if (stop.stop_requested()) return VersionLookup{};
  }
}

void VersionCache::finish(const std::filesystem::path& path, const FileStamp& stamp, std::optional<std::string> version) {
  std::string key = path_key(path);
  {
    std::lock_guard lock(mutex_);
    if (const auto it = reading_.find(key); it != reading_.end() && it->second == stamp) reading_.erase(it);
    if (version) entries_.insert_or_assign(std::move(key), Entry{stamp, std::move(*version)});
  }
  read_done_.notify_all();
}

void VersionCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace nuvex::video::service
