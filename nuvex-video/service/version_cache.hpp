#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>

// The versions already read from tool programs, each valid while its program file keeps the
// modification time and size it had when the version was read; kept in a file across program
// starts when the cache is given one.
namespace nuvex::video::service {

// A program file's modification time (ns) and size, following links.
struct FileStamp {
  std::int64_t modified_ns = 0;
  std::uint64_t size = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// None when the file's metadata cannot be read.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

// A path's components without "." and empty ones, joined by "/": two paths with the same key
// are the same path ("/usr//bin/./ffmpeg" and "/usr/bin/ffmpeg"); letter case counts.
std::string path_key(const std::filesystem::path& path);

// What a lookup that may read the version gives: the version, or the caller's turn to read it
// (then `finish` must follow), or neither when the wait was stopped.
struct VersionLookup {
  std::optional<std::string> version;
  bool read_it = false;
};

class VersionCache {
 public:
  // Versions kept in memory only.
  VersionCache() = default;
  // Versions also kept in `file`: read here, once (a missing, unreadable or corrupt file gives
  // none), and written again after each new version and on `clear` (a failed write is logged and
  // leaves the versions in memory).
  explicit VersionCache(std::filesystem::path file);
  VersionCache(const VersionCache&) = delete;
  VersionCache& operator=(const VersionCache&) = delete;

  // The version stored for the path when its stamp is `stamp`.
  std::optional<std::string> find(const std::filesystem::path& path, const FileStamp& stamp) const;
  // The stored version; else, while another caller reads the same program (same stamp), waits
  // for its answer (or `stop`); else the caller's turn. A read that found nothing passes the turn
  // to one waiter. So callers at the same time start one version run, not one each.
  VersionLookup find_or_read(const std::filesystem::path& path, const FileStamp& stamp, std::stop_token stop);
  // Ends the caller's turn: stores the version read (none when the run gave none) and wakes the waiters.
  void finish(const std::filesystem::path& path, const FileStamp& stamp, std::optional<std::string> version);
  // Forgets every version, the file's too: after an install, whose new program may keep an old
  // one's stamp (a rename within the same clock tick, the same size).
  void clear();

 private:
  struct Entry {
    FileStamp stamp;
    std::string version;
  };
  // Writes the file until it holds the latest change, unlocking `lock` around each write; a caller
  // that finds another one writing leaves its change to that one.
  void save(std::unique_lock<std::mutex>& lock);

  std::filesystem::path file_;  // empty: memory only
  mutable std::mutex mutex_;  // "tool version cache lock": held for one lookup or insertion, never during a run or a write
  std::condition_variable_any read_done_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, FileStamp> reading_;  // programs whose version a caller is reading
  std::uint64_t changes_ = 0;  // changes of entries_ so far
  std::uint64_t saved_ = 0;    // the change the file holds
  bool saving_ = false;        // a caller is writing the file
};

}  // namespace nuvex::video::service
