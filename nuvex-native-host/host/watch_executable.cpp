/*
 * Polls the host's executable from a background thread and ends the process once the file differs
 * from its state at the start. `watch_executable` takes the first stamp and starts the thread;
 * `watch` then sleeps, takes a new stamp and compares, over and over. The exit goes through the
 * same writer that sends the replies.
 */
#include "nuvex-native-host/host/watch_executable.hpp"

#include <pthread.h>
#include <sys/stat.h>

#include <thread>

#include "nuvex-native-host/host/host_log.hpp"

namespace nuvex::native_host::host {
namespace {

void watch(const std::filesystem::path& program, const FileStamp& start, protocol::ReplyWriter& writer,
           const WatchOptions& options) {
  for (;;) {
    std::this_thread::sleep_for(options.interval);
    // A file that cannot be examined gives no stamp, which also differs from the start and counts
    // as a change.
    bool changed = read_stamp(program) != start;
    if (options.on_check) options.on_check(changed);
    if (!changed) continue;
    host_log(LogLevel::info, "host executable was updated; exiting so the browser starts the new one");
    writer.exit_process(0);
  }
}

}  // namespace

std::optional<FileStamp> read_stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Device and inode can reveal a file swapped in by a rename even if size and time agree. The
  // time is in nanoseconds: 2 s and 5 ns become 2,000,000,005.
  return FileStamp{static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                   static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool watch_executable(const std::filesystem::path& program, std::shared_ptr<protocol::ReplyWriter> writer,
                      WatchOptions options) {
  auto start = read_stamp(program);
  if (!start || !writer) return false;
  try {
    // The thread outlives this call, so it takes its own copies and a share in the writer.
    std::thread thread([program, start = *start, writer = std::move(writer), options = std::move(options)] {
      try {
        watch(program, start, *writer, options);
      } catch (...) {
        // Nothing can be thrown here but an allocation failure; the host goes on unwatched.
      }
    });
    ::pthread_setname_np(thread.native_handle(), "update-watch");
    thread.detach();  // lives to the end of the process, which it may end itself
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace nuvex::native_host::host
