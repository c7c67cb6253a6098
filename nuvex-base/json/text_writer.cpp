/*
 * Turns a stream of output calls into JSON text, sending each piece to the sink as it comes.
 * counts_ is the stack of open containers: its size gives the indent and its last count decides on
 * commas. Inside an object a value must follow key(), which writes the separator itself and sets
 * after_key_ so that before_value() adds none. The two functions at the end run a whole value tree
 * through a writer into a string.
 */
#include "nuvex-base/json/text_writer.hpp"

#include <charconv>

#include "nuvex-base/json/quote.hpp"

namespace nuvex::json {

void TextWriter::newline_indent(std::size_t depth) {
  sink_.put('\n');
  for (std::size_t i = 0; i < depth; ++i) sink_.put("  ");
}

// Separates an array element from the one before it; an object entry is separated by key().
void TextWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // The top value has no container, so it gets neither a comma nor a line break.
  if (counts_.empty()) return;
  if (counts_.back()++ > 0) sink_.put(',');
  if (layout_ == Layout::pretty) newline_indent(counts_.size());
}

void TextWriter::open(char bracket) {
  before_value();
  sink_.put(bracket);
  counts_.push_back(0);
}

void TextWriter::close(char bracket) {
  // The count is read before the pop and the indent uses the size after it: a filled outermost
  // container gets its closing bracket at column 0, while an empty one stays `[]`.
  std::size_t n = counts_.back();
  counts_.pop_back();
  if (layout_ == Layout::pretty && n > 0) newline_indent(counts_.size());
  sink_.put(bracket);
}

void TextWriter::begin_object() { open('{'); }
void TextWriter::end_object() { close('}'); }
void TextWriter::begin_array() { open('['); }
void TextWriter::end_array() { close(']'); }

void TextWriter::key(std::string_view key) {
  if (counts_.back()++ > 0) sink_.put(',');
  if (layout_ == Layout::pretty) newline_indent(counts_.size());
  scratch_.clear();
  append_quoted(scratch_, key);
  scratch_.push_back(':');
  if (layout_ == Layout::pretty) scratch_.push_back(' ');
  sink_.put(scratch_);
  after_key_ = true;
}

void TextWriter::null() {
  before_value();
  sink_.put("null");
}

void TextWriter::boolean(bool b) {
  before_value();
  sink_.put(b ? "true" : "false");
}

void TextWriter::u64(std::uint64_t n) {
  before_value();
  // The largest value, 18446744073709551615, has 20 digits, so the buffer suffices; to_chars adds
  // no terminator, hence the length taken from r.ptr.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  sink_.put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TextWriter::i64(std::int64_t n) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  sink_.put(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TextWriter::f64(double d, FloatWidth width) {
  before_value();
  sink_.put(float_text(d, width));
}

void TextWriter::string(std::string_view s) {
  before_value();
  scratch_.clear();
  append_quoted(scratch_, s);
  sink_.put(scratch_);
}

namespace {
std::string write(const Value& v, Layout layout) {
  std::string out;
  StringSink sink(out);
  TextWriter w(sink, layout);
  w.value(v);
  return out;
}
}  // namespace

std::string to_text(const Value& v) { return write(v, Layout::compact); }
std::string to_pretty_text(const Value& v) { return write(v, Layout::pretty); }

}  // namespace nuvex::json
