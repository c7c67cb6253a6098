#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nuvex-base/log/record.hpp"

namespace nuvex::log {

// Keeps every record in memory, for tests that assert on what was logged.
class MemorySink final : public Sink {
 public:
  void write(const Record& record) override;
  std::vector<Record> records() const;
  // Each record's body ("target: message fields").
  std::vector<std::string> lines() const;
  // Whether any record's body contains the text.
  bool contains(std::string_view text) const;
  // Waits until a record's body contains the text (true) or `bound` has passed (false), for a
  // line that another thread writes.
  bool wait_for(std::string_view text, std::chrono::milliseconds bound) const;
  void clear();

 private:
  bool contains_locked(std::string_view text) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable written_;
  std::vector<Record> records_;
};

// Adds a memory sink for the life of the object, optionally with its own filter.
class CapturedLog {
 public:
  CapturedLog();
  ~CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  MemorySink& sink() { return *sink_; }
  bool contains(std::string_view text) const { return sink_->contains(text); }
  // Bounded by a minute: only a hang reaches it.
  bool wait_for(std::string_view text) const { return sink_->wait_for(text, std::chrono::minutes(1)); }

 private:
  std::shared_ptr<MemorySink> sink_;
};

}  // namespace nuvex::log
