#pragma once

#include <string>
#include <vector>

#include "nuvex-base/json/output.hpp"
#include "nuvex-base/json/sink.hpp"

namespace nuvex::json {

enum class Layout {
  compact,  // no whitespace at all
  pretty,   // two spaces a level, one entry a line, "key": value, {} and [] kept on their line
};

// Lays tokens out as JSON text into a sink. The top value starts at the first byte; nothing
// follows its last byte (no final line break).
class TextWriter final : public Output {
 public:
  TextWriter(Sink& sink, Layout layout) : sink_(sink), layout_(layout) {}

  void begin_object() override;
  void key(std::string_view key) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;
  void null() override;
  void boolean(bool b) override;
  void u64(std::uint64_t n) override;
  void i64(std::int64_t n) override;
  void f64(double d, FloatWidth width) override;
  void string(std::string_view s) override;

 private:
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void newline_indent(std::size_t depth);

  Sink& sink_;
  Layout layout_;
  std::vector<std::size_t> counts_;  // entries written so far in each open container
  bool after_key_ = false;
  std::string scratch_;
};

// The text of a value tree.
std::string to_text(const Value& v);         // compact
std::string to_pretty_text(const Value& v);  // indented by two spaces

}  // namespace nuvex::json
