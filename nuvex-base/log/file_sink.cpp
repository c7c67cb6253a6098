#include "nuvex-base/log/file_sink.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

namespace nuvex::log {
namespace {

std::tm utc(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm out{};
  gmtime_r(&t, &out);
  return out;
}

// The source of a record that writes nothing: once the sink has it, every record queued before it
// is written and the file flushed. Only this file's pointer marks it, so no logged text can.
constexpr char kBarrier[] = "flush barrier";
// How long a flush waits for the writer thread; it returns at once when that thread is done.
constexpr auto kFlushBound = std::chrono::seconds(5);

// The day's file, appended to with one write a record; close-on-exec, so no program the
// application starts holds the log open.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile() { close(); }

  // A file that cannot be opened drops the records until the next day's file.
  void open(const std::filesystem::path& path) {
    close();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    do {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
  }
  void write(std::string_view text) {
    while (fd_ >= 0 && !text.empty()) {
      const ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Appends to the file of the UTC day of each message and removes the oldest files beyond `keep`.
class DailyFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit DailyFileSink(FileLogOptions options) : options_(std::move(options)) {}

  // Whether the barrier `ticket` (or a later one) has been reached within the bound.
  bool wait_for_barrier(int ticket) {
    std::unique_lock lock(barrier_mutex_);
    return barrier_reached_.wait_for(lock, kFlushBound, [&] { return barrier_done_ >= ticket; });
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (msg.source.filename == kBarrier) {
      {
        std::lock_guard lock(barrier_mutex_);
        barrier_done_ = std::max(barrier_done_, msg.source.line);
      }
      barrier_reached_.notify_all();
      return;
    }
    std::string name = daily_file_name(options_, msg.time);
    if (name != current_) {
      file_.open(options_.folder / name);
      current_ = name;
      prune();
    }
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    file_.write(std::string_view(formatted.data(), formatted.size()));
  }
  // Each record is written as it comes.
  void flush_() override {}

 private:
  void prune() {
    std::vector<std::string> names;
    std::error_code ec;
    std::string head = options_.prefix + ".";
    std::string tail = "." + options_.suffix;
    for (const auto& entry : std::filesystem::directory_iterator(options_.folder, ec)) {
      std::string n = entry.path().filename().string();
      if (n.size() > head.size() + tail.size() && n.starts_with(head) && n.ends_with(tail)) names.push_back(n);
    }
    std::ranges::sort(names);  // dates sort as text
    while (names.size() > options_.keep) {
      std::filesystem::remove(options_.folder / names.front(), ec);
      names.erase(names.begin());
    }
  }

  FileLogOptions options_;
  AppendFile file_;
  std::string current_;
  std::mutex barrier_mutex_;  // "log flush barrier lock"
  std::condition_variable barrier_reached_;
  int barrier_done_ = 0;
};

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::trace: return spdlog::level::trace;
    case Level::debug: return spdlog::level::debug;
    case Level::info: return spdlog::level::info;
    case Level::warn: return spdlog::level::warn;
    case Level::error: return spdlog::level::err;
    case Level::off: return spdlog::level::off;
  }
  return spdlog::level::info;
}

// Records are written on a thread of their own. A flush waits until that thread has written and
// flushed every record logged before it: the program flushes before it ends without unwinding,
// which would otherwise lose the last lines.
class AsyncFileSink final : public Sink {
 public:
  AsyncFileSink(std::shared_ptr<spdlog::details::thread_pool> pool, std::shared_ptr<DailyFileSink> file,
                std::shared_ptr<spdlog::async_logger> logger)
      : pool_(std::move(pool)), file_(std::move(file)), logger_(std::move(logger)) {}
  // The writer thread is joined (this holds its pool alone) before the logger and the file it
  // writes go: their end then follows the thread's last record by a join, not by the count of
  // references the thread gave up inside spdlog, which ThreadSanitizer cannot see.
  ~AsyncFileSink() override {
    flush();
    pool_.reset();
  }

  void write(const Record& record) override {
    logger_->log(record.time, spdlog::source_loc{}, to_spdlog(record.level), record.body());
  }
  void flush() override {
    const int ticket = ++barriers_;
    logger_->log(spdlog::source_loc{kBarrier, ticket, nullptr}, spdlog::level::info, "");
    (void)file_->wait_for_barrier(ticket);
  }

 private:
  std::shared_ptr<spdlog::details::thread_pool> pool_;
  std::shared_ptr<DailyFileSink> file_;
  std::shared_ptr<spdlog::async_logger> logger_;
  std::atomic<int> barriers_{0};
};

}  // namespace

std::string daily_file_name(const FileLogOptions& options, std::chrono::system_clock::time_point time) {
  std::tm tm = utc(time);
  return fmt::format("{}.{:04}-{:02}-{:02}.{}", options.prefix, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     options.suffix);
}

std::expected<std::shared_ptr<Sink>, std::string> open_file_log(const FileLogOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.folder, ec);
  if (ec) return std::unexpected(fmt::format("cannot create log folder {}: {}", options.folder.string(), ec.message()));
  try {
    auto sink = std::make_shared<DailyFileSink>(options);
    sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%Y-%m-%dT%H:%M:%S.%fZ %5l %v",
                                                                    spdlog::pattern_time_type::utc));
    auto pool = std::make_shared<spdlog::details::thread_pool>(options.queue_lines, 1);
    auto logger = std::make_shared<spdlog::async_logger>("vandu-file", sink, pool,
                                                         spdlog::async_overflow_policy::overrun_oldest);
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::warn);
    return std::make_shared<AsyncFileSink>(std::move(pool), std::move(sink), std::move(logger));
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("cannot open log file in {}: {}", options.folder.string(), e.what()));
  }
}

}  // namespace nuvex::log
