/*
 * Steps through a text line by line as views into it, so the text must outlive the iterators and
 * their lines.
 */
#include "nuvex-video/command_line/error_lines.hpp"

namespace nuvex::video::command_line {

bool is_error_line(std::string_view line) { return line.starts_with("ERROR:"); }

TextLines::iterator::iterator(std::string_view text, bool errors_only, bool done)
    : text_(text), next_(done ? text.size() : 0), errors_only_(errors_only), done_(done) {
  if (!done_) advance();
}

bool TextLines::iterator::step() {
  if (next_ >= text_.size()) return false;
  const std::size_t feed = text_.find('\n', next_);
  const std::size_t stop = feed == std::string_view::npos ? text_.size() : feed;
  line_ = text_.substr(next_, stop - next_);
  if (feed != std::string_view::npos && line_.ends_with('\r')) line_.remove_suffix(1);
  // For "a\n" this becomes 2, the text's size, so no empty line follows the final line feed.
  next_ = feed == std::string_view::npos ? text_.size() : feed + 1;
  return true;
}

void TextLines::iterator::advance() {
  while (step()) {
    if (!errors_only_ || is_error_line(line_)) return;
  }
  // Equality compares position and done flag, so an exhausted iterator must take the values end()
  // gives.
  done_ = true;
  next_ = text_.size();
  line_ = {};
}

}  // namespace nuvex::video::command_line
