#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "nuvex-base/log/field.hpp"
#include "nuvex-base/log/filter.hpp"
#include "nuvex-base/log/record.hpp"

// The process's one logging facade. Events carry a level, a target (the module path, such as
// "nuvex_engine::segmented::worker") and fields; the filter decides per target, and every event
// that passes goes to each installed sink.
namespace nuvex::log {

// Replaces the filter. Until the first call the filter comes from NUVEX_LOG (or the default).
void set_filter(Filter filter);

void add_sink(std::shared_ptr<Sink> sink);
void remove_sink(const std::shared_ptr<Sink>& sink);

bool enabled(std::string_view target, Level level);

void write(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields = {});

inline void trace(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  write(Level::trace, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  write(Level::debug, target, message, fields);
}
inline void info(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  write(Level::info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  write(Level::warn, target, message, fields);
}
inline void error(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  write(Level::error, target, message, fields);
}

// Flushes every sink.
void flush();

}  // namespace nuvex::log
