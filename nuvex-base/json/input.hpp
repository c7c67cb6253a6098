#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "nuvex-base/json/error.hpp"
#include "nuvex-base/json/number.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::json {

// Which road a read travels: JSON text (positions in messages, levels counted, duplicate keys
// seen) or a value tree (no positions).
enum class Road { text, value };

// The JSON kind of the next value.
enum class Token { null, boolean, number, string, array, object };

// What every record reader pulls from: a JSON text or a value tree, one value at a time. The
// record codec is written once against this interface and serves both roads.
class Input {
 public:
  virtual ~Input() = default;
  virtual Road road() const = 0;

  // The kind of the value due (a text fails here at its end or at a byte that starts no value).
  virtual Result<Token> peek() = 0;
  virtual Status null() = 0;
  virtual Result<bool> boolean() = 0;
  virtual Result<Number> number() = 0;
  virtual Result<std::string> string() = 0;

  // Arrays: begin_array(), then element() before each element: true when one follows (read it
  // next), false once the array has closed. end_array() closes an array whose reader wants no
  // more elements: further elements fail ("trailing characters" in a text, "invalid length N,
  // expected fewer elements in array" in a tree).
  virtual Status begin_array() = 0;
  virtual Result<bool> element() = 0;
  virtual Status end_array() = 0;

  // Objects: begin_object(), then next_key() before each entry: the key (its value is due
  // next), or nothing once the object has closed.
  virtual Status begin_object() = 0;
  virtual Result<std::optional<std::string>> next_key() = 0;

  // The number of elements or entries of the array or object due, where known (trees only).
  virtual std::optional<std::size_t> size_hint() = 0;

  // Passes over the value due; in a text it is only checked for syntax and levels are not counted.
  virtual Status skip() = 0;
  // Reads the value due whole into a tree (content held aside, generic value fields).
  virtual Result<Value> tree() = 0;

  // A refusal by the record rules at the current place (with the position in a text): at the
  // last byte read, or at the first byte of the value due.
  virtual Error error(std::string reason) = 0;
  virtual Error error_at_value(std::string reason) = 0;
};

}  // namespace nuvex::json
