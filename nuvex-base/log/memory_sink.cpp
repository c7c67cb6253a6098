#include "nuvex-base/log/memory_sink.hpp"

#include "nuvex-base/log/logger.hpp"

namespace nuvex::log {

void MemorySink::write(const Record& record) {
  {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
  }
  written_.notify_all();
}

std::vector<Record> MemorySink::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> MemorySink::lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(records_.size());
  for (const auto& r : records_) out.push_back(r.body());
  return out;
}

bool MemorySink::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return contains_locked(text);
}

bool MemorySink::wait_for(std::string_view text, std::chrono::milliseconds bound) const {
  std::unique_lock lock(mutex_);
  return written_.wait_for(lock, bound, [&] { return contains_locked(text); });
}

bool MemorySink::contains_locked(std::string_view text) const {
  for (const auto& r : records_) {
    if (r.body().find(text) != std::string::npos) return true;
  }
  return false;
}

void MemorySink::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

CapturedLog::CapturedLog() : sink_(std::make_shared<MemorySink>()) { add_sink(sink_); }

CapturedLog::~CapturedLog() { remove_sink(sink_); }

}  // namespace nuvex::log
