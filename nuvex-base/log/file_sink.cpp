#include "nuvex-base/log/file_sink.hpp"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/file_helper.h>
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

// Appends to the file of the UTC day of each message and removes the oldest files beyond `keep`.
class DailyFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit DailyFileSink(FileLogOptions options) : options_(std::move(options)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string name = daily_file_name(options_, msg.time);
    if (name != current_) {
      file_.close();
      file_.open(options_.folder / name, false);
      current_ = name;
      prune();
    }
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    file_.write(formatted);
  }
  void flush_() override { file_.flush(); }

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
  spdlog::details::file_helper file_;
  std::string current_;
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

class AsyncFileSink final : public Sink {
 public:
  AsyncFileSink(std::shared_ptr<spdlog::details::thread_pool> pool, std::shared_ptr<spdlog::async_logger> logger)
      : pool_(std::move(pool)), logger_(std::move(logger)) {}
  ~AsyncFileSink() override { logger_->flush(); }

  void write(const Record& record) override {
    logger_->log(record.time, spdlog::source_loc{}, to_spdlog(record.level), record.body());
  }
  void flush() override { logger_->flush(); }

 private:
  std::shared_ptr<spdlog::details::thread_pool> pool_;
  std::shared_ptr<spdlog::async_logger> logger_;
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
    return std::make_shared<AsyncFileSink>(std::move(pool), std::move(logger));
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("cannot open log file in {}: {}", options.folder.string(), e.what()));
  }
}

}  // namespace nuvex::log
