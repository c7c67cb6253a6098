#include "nuvex-base/log/logger.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace nuvex::log {
namespace {

struct State {
  std::shared_mutex mutex;
  Filter filter = Filter::from_environment();
  std::vector<std::shared_ptr<Sink>> sinks;
  // Events below this level are rejected without taking the lock.
  std::atomic<int> floor{static_cast<int>(Level::off)};

  void refresh_floor() {
    floor.store(sinks.empty() ? static_cast<int>(Level::off) : static_cast<int>(filter.most_verbose()),
                std::memory_order_relaxed);
  }
};

// Never destroyed: a detached task may log while the process ends, after the statics'
// destructors have run.
State& state() {
  static State* const s = new State;
  return *s;
}

}  // namespace

void set_filter(Filter filter) {
  auto& s = state();
  std::unique_lock lock(s.mutex);
  s.filter = std::move(filter);
  s.refresh_floor();
}

void add_sink(std::shared_ptr<Sink> sink) {
  auto& s = state();
  std::unique_lock lock(s.mutex);
  s.sinks.push_back(std::move(sink));
  s.refresh_floor();
}

void remove_sink(const std::shared_ptr<Sink>& sink) {
  auto& s = state();
  std::unique_lock lock(s.mutex);
  std::erase(s.sinks, sink);
  s.refresh_floor();
}

bool enabled(std::string_view target, Level level) {
  auto& s = state();
  if (static_cast<int>(level) < s.floor.load(std::memory_order_relaxed)) return false;
  std::shared_lock lock(s.mutex);
  return !s.sinks.empty() && s.filter.enabled(target, level);
}

void write(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
  auto& s = state();
  if (static_cast<int>(level) < s.floor.load(std::memory_order_relaxed)) return;
  std::vector<std::shared_ptr<Sink>> sinks;
  {
    std::shared_lock lock(s.mutex);
    if (!s.filter.enabled(target, level)) return;
    sinks = s.sinks;
  }
  Record record{std::chrono::system_clock::now(), level, std::string(target), std::string(message),
                std::vector<Field>(fields)};
  for (const auto& sink : sinks) sink->write(record);
}

void flush() {
  std::vector<std::shared_ptr<Sink>> sinks;
  {
    auto& s = state();
    std::shared_lock lock(s.mutex);
    sinks = s.sinks;
  }
  for (const auto& sink : sinks) sink->flush();
}

}  // namespace nuvex::log
