#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "nuvex-base/log/field.hpp"
#include "nuvex-base/log/level.hpp"

namespace nuvex::log {

// One structured log event as the sinks receive it.
struct Record {
  std::chrono::system_clock::time_point time;
  Level level = Level::info;
  std::string target;
  std::string message;
  std::vector<Field> fields;

  // "target: message key=value ..." (secrets masked); the sink adds time and level.
  std::string body() const;
};

// Receives every event that passes the filter. Sinks are called from the logging thread and
// must not block it for long.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(const Record& record) = 0;
  virtual void flush() {}
};

}  // namespace nuvex::log
