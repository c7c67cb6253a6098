#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "nuvex-base/json/error.hpp"
#include "nuvex-base/json/number.hpp"

namespace nuvex::json {

// The lexer under both text readers (into a value tree and into a record): reads tokens of
// strict JSON and names faults with their position. `pos` is the offset of the next unread byte.
class TextCursor {
 public:
  static constexpr std::size_t depth_budget = 128;

  explicit TextCursor(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }
  std::size_t pos() const { return pos_; }
  bool at_end() const { return pos_ >= text_.size(); }

  // The next byte after whitespace (space, tab, line feed, carriage return), or -1 at the end.
  int peek_token();
  int peek() const { return at_end() ? -1 : static_cast<unsigned char>(text_[pos_]); }
  void bump() { ++pos_; }

  // A fault at the last byte read (error) or at the next byte (error_ahead).
  Error error(std::string reason) const;
  Error error_ahead(std::string reason) const;

  // Opens an array or object level (the current byte is its bracket): fails with "recursion
  // limit exceeded" when the budget of 128 levels runs out.
  Status enter();
  void leave() { ++remaining_depth_; }

  // The current byte is '"': reads the whole string, escapes decoded.
  Result<std::string> string();
  // Checks a string without keeping it (the current byte is '"').
  Status skip_string();
  // The current byte starts a number ('-' or a digit).
  Result<Number> number();
  // The current byte starts `word` ("true", "false", "null").
  Status ident(std::string_view word);

  // Skips one well-formed value of any depth without building it and without counting levels:
  // iterative, so its own stack does not grow with the nesting.
  Status skip_value();

  // After an element of an array: true when a further element follows (the comma read), false
  // at the closing bracket (read). A comma before the bracket fails with "trailing comma".
  Result<bool> next_element();
  // After an entry of an object: true when a further entry follows (comma read), false at '}'.
  Result<bool> next_entry();
  // Reads a key and its colon (the current token must be a string).
  Result<std::string> key();

 private:
  Status string_into(std::string* out);
  Result<unsigned> hex4();
  Status number_syntax(bool* is_integer);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t remaining_depth_ = depth_budget;
};

}  // namespace nuvex::json
