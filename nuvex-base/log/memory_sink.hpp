#pragma once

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
  void clear();

 private:
  mutable std::mutex mutex_;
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

 private:
  std::shared_ptr<MemorySink> sink_;
};

}  // namespace nuvex::log
