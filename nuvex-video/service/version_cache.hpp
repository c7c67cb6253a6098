#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// The versions already read from tool programs, each valid while its program file keeps the
// modification time and size it had when the version was read.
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

class VersionCache {
 public:
  // The version stored for the path when its stamp is `stamp`.
  std::optional<std::string> find(const std::filesystem::path& path, const FileStamp& stamp) const;
  // Stores (or replaces) the version read from the program with that stamp.
  void store(const std::filesystem::path& path, const FileStamp& stamp, std::string version);
  // Forgets every version: after an install, whose new program may keep an old one's stamp (a
  // rename within the same clock tick, the same size).
  void clear();

 private:
  struct Entry {
    FileStamp stamp;
    std::string version;
  };
  mutable std::mutex mutex_;  // "tool version cache lock": held for one lookup or insertion
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace nuvex::video::service
