/*
 * Builds log lines and appends them to the host's file, which is opened and closed for each line.
 * The free functions share one process-wide log, created on first use from the environment and the
 * program's path. Its mutex orders the threads of this process, while append mode puts lines from
 * other processes at the end of the file too.
 */
#include "nuvex-native-host/host/host_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <system_error>

#include <fmt/core.h>

#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-native-host/paths/data_dir.hpp"

namespace nuvex::native_host::host {

std::string_view level_word(LogLevel level) {
  switch (level) {
    case LogLevel::info: return "INFO";
    case LogLevel::error: return "ERROR";
    case LogLevel::debug: return "DEBUG";
  }
  // Reached only by a value outside the enumeration.
  return "INFO";
}

std::string format_log_line(std::chrono::system_clock::time_point at, std::uint32_t pid, LogLevel level,
                            std::string_view message) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(at.time_since_epoch()).count();
  // Clamped before the split, since a negative remainder would print a minus sign in the
  // milliseconds. A time of 1007 ms splits into second 1 and .007.
  if (ms < 0) ms = 0;
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // tm counts years from 1900 and months from 0, hence the two additions.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z [{}] {} {}\n", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms % 1000, pid, level_word(level), message);
}

bool debug_requested(const std::optional<std::string>& value) {
  return value && (*value == "1" || text::ascii_iequal(*value, "true"));
}

void HostLog::write(LogLevel level, std::string_view message) noexcept {
  // Dropped before the lock and any file access, so debug calls cost little when switched off.
  if (level == LogLevel::debug && !options_.debug) return;
  if (!options_.file) return;
  try {
    const auto& file = *options_.file;
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // The error is ignored: without the folder the open below fails and the line is lost.
    std::filesystem::create_directories(file.parent_path(), ec);
    struct stat info {};
    // The size is tested before writing, so a log of exactly 1,048,576 bytes still takes this line
    // and moves at the next one. The rename replaces the previous old log, so one older file is
    // kept.
    if (::stat(file.c_str(), &info) == 0 && static_cast<std::uintmax_t>(info.st_size) > kLogRotateSize) {
      std::rename(file.c_str(), (file.parent_path() / kOldLogFileName).c_str());
    }
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    auto now = options_.clock ? options_.clock() : std::chrono::system_clock::now();
    std::string line = format_log_line(now, options_.pid, level, message);
    // A short write is not continued, as the rest could land behind another process's line.
    [[maybe_unused]] auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
  } catch (...) {
    // A line that cannot be built is lost like one that cannot be written.
  }
}

HostLog::Options host_log_options(const platform::Environment& env,
                                  const std::optional<std::filesystem::path>& host_program) {
  HostLog::Options options;
  options.file = paths::logs_dir(paths::resolve_data_dir(env, host_program)) / kLogFileName;
  options.debug = debug_requested(env.get(kDebugVariable));
  options.pid = static_cast<std::uint32_t>(::getpid());
  return options;
}

HostLog& init_host_log() {
  // The language runs this initialiser once even if threads race to it; the others wait until it
  // is done.
  static HostLog log(host_log_options(platform::ProcessEnvironment{}, platform::program_path()));
  return log;
}

void host_log(LogLevel level, std::string_view message) { init_host_log().write(level, message); }

bool host_debug_enabled() { return init_host_log().debug(); }

}  // namespace nuvex::native_host::host
