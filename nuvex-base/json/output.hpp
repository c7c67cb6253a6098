#pragma once

#include <cstdint>
#include <string_view>

#include "nuvex-base/json/float_text.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::json {

// What every JSON writer offers: a stream of tokens. The text writers lay them out compact or
// indented; the value builder turns them into a value tree. Record writers speak only to this.
// Inside an object every value is preceded by key().
class Output {
 public:
  virtual ~Output() = default;
  virtual void begin_object() = 0;
  virtual void key(std::string_view key) = 0;
  virtual void end_object() = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  virtual void null() = 0;
  virtual void boolean(bool b) = 0;
  virtual void u64(std::uint64_t n) = 0;
  virtual void i64(std::int64_t n) = 0;
  // A float held at `width`; not finite writes null.
  virtual void f64(double d, FloatWidth width) = 0;
  virtual void string(std::string_view s) = 0;

  // Writes a whole value tree, object entries in their key order.
  void value(const Value& v);
};

}  // namespace nuvex::json
