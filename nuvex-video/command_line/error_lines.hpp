#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

// Walks over the lines of the video tool's diagnostic output, without copying.
namespace nuvex::video::command_line {

// The lines of a text: cut at each line feed, a carriage return right before it dropped too (one
// anywhere else stays); the text after the last line feed is one more line when not empty. An
// empty text has no lines.
class TextLines {
 public:
  explicit TextLines(std::string_view text, bool errors_only = false) : text_(text), errors_only_(errors_only) {}

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    iterator() = default;
    std::string_view operator*() const { return line_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      advance();
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.next_ == b.next_ && a.done_ == b.done_; }

   private:
    friend class TextLines;
    iterator(std::string_view text, bool errors_only, bool done);
    void advance();
    bool step();  // cuts the next line; false at the end

    std::string_view text_;
    std::size_t next_ = 0;  // where the line after the current one starts
    std::string_view line_;
    bool errors_only_ = false;
    bool done_ = true;
  };

  iterator begin() const { return iterator(text_, errors_only_, false); }
  iterator end() const { return iterator(text_, errors_only_, true); }

 private:
  std::string_view text_;
  bool errors_only_ = false;
};

// Whether the line's first six characters are exactly "ERROR:" (no white space before them).
bool is_error_line(std::string_view line);

// The lines of the text that begin with "ERROR:", whole (the six characters included, the line
// ending not), in order.
inline TextLines error_lines(std::string_view text) { return TextLines(text, true); }

}  // namespace nuvex::video::command_line
