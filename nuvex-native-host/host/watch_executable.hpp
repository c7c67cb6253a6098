#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "nuvex-native-host/protocol/reply_writer.hpp"

// Ends the host when its own program file changes on disk, so the browser starts the new program
// the next time the extension connects.
namespace nuvex::native_host::host {

// What identifies one version of a file: its size, its modification time and its inode (a
// package upgrade renames a new file over the old one, which may keep size and time).
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of `path` (following links); none when its information cannot be read.
std::optional<FileStamp> read_stamp(const std::filesystem::path& path);

struct WatchOptions {
  std::chrono::milliseconds interval = std::chrono::seconds(15);
  // Called after every check with whether the file changed (before the exit); for tests.
  std::function<void(bool changed)> on_check;
};

// Starts the thread "update-watch": every interval it reads the stamp of `program` again; when
// it differs or cannot be read, it logs "host executable was updated; exiting so the browser
// starts the new one", waits for the reply lock (a frame being written comes out whole) and ends
// the process with status 0. Returns false, starting nothing, when the stamp cannot be read at
// the start or the thread cannot be started.
bool watch_executable(const std::filesystem::path& program, std::shared_ptr<protocol::ReplyWriter> writer,
                      WatchOptions options = {});

}  // namespace nuvex::native_host::host
