#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"

// The host's own log: "native-host.log" in the data folder's "logs" folder, one line per event,
// shared by every thread and by every host process at once. Nothing goes to standard output,
// which carries the frames.
namespace nuvex::native_host::host {

enum class LogLevel { info, error, debug };

// "INFO", "ERROR", "DEBUG".
std::string_view level_word(LogLevel level);

inline constexpr std::string_view kLogFileName = "native-host.log";
inline constexpr std::string_view kOldLogFileName = "native-host.log.1";
// A log larger than this at the start of a line moves to kOldLogFileName.
inline constexpr std::uintmax_t kLogRotateSize = 1'048'576;
inline constexpr std::string_view kDebugVariable = "NUVEX_HOST_DEBUG";

// "2025-01-02T09:05:03.007Z [4242] INFO message\n": UTC with milliseconds (a time before 1970
// is written as 1970-01-01T00:00:00.000Z), the process id, the level word, the message unchanged.
std::string format_log_line(std::chrono::system_clock::time_point at, std::uint32_t pid, LogLevel level,
                            std::string_view message);

// Whether a value of NUVEX_HOST_DEBUG asks for debug lines: exactly "1", or "true" in any case.
bool debug_requested(const std::optional<std::string>& value);

class HostLog {
 public:
  struct Options {
    std::optional<std::filesystem::path> file;  // none: no data folder, nothing is written
    bool debug = false;
    std::function<std::chrono::system_clock::time_point()> clock;  // empty: the system clock
    std::uint32_t pid = 0;
  };

  explicit HostLog(Options options) : options_(std::move(options)) {}

  // Writes one line; every failure loses the line silently. Under the log lock: creates the
  // folder, moves a log over kLogRotateSize aside, opens for appending (0600), writes the line
  // in one call and closes, so other processes' lines and rotations take effect at once.
  void write(LogLevel level, std::string_view message) noexcept;

  bool debug() const { return options_.debug; }
  const std::optional<std::filesystem::path>& file() const { return options_.file; }

 private:
  Options options_;
  std::mutex mutex_;  // the log lock
};

// The options of the process's log: the file in logs_dir of the data folder resolved for
// `host_program`, the debug flag from the environment, the process id.
HostLog::Options host_log_options(const platform::Environment& env,
                                  const std::optional<std::filesystem::path>& host_program);

// The process's log, set up on the first call from whichever thread (the data folder and the
// debug variable are read then, and never again).
HostLog& init_host_log();

// One line in the process's log; never fails.
void host_log(LogLevel level, std::string_view message);

// Whether the process's log writes debug lines.
bool host_debug_enabled();

}  // namespace nuvex::native_host::host
