#pragma once

#include <string>
#include <string_view>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/sink.hpp"
#include "nuvex-base/json/tagged_union.hpp"
#include "nuvex-base/json/text_input.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/json/value_builder.hpp"
#include "nuvex-base/json/value_input.hpp"

// The four roads of every record, enumeration and tagged union (anything with a Codec):
//   read_text<T>(text)        JSON text straight into T: positions, duplicate keys refused
//   read_value<T>(tree)       a value tree into T: no positions, the tree's last value per key
//   write_text(v[, layout])   compact (or indented) text, keys in field order
//   write_value(v)            a value tree (keys then in byte order)
// A read gives the whole T or one Error; a write fails only on a path that is not UTF-8.
namespace nuvex::json {

template <typename T>
Result<T> read_text(std::string_view text, ParseOptions options = {}) {
  if (options.max_bytes && text.size() > *options.max_bytes) return std::unexpected(text_too_long(text.size(), *options.max_bytes));
  TextInput in(text);
  T out{};
  NUVEX_JSON_TRY(Codec<T>::read(in, out));
  NUVEX_JSON_TRY(in.finish());
  return out;
}

template <typename T>
Result<T> read_value(const Value& tree) {
  ValueInput in(tree);
  T out{};
  NUVEX_JSON_TRY(Codec<T>::read(in, out));
  return out;
}

template <typename T>
Status write_to(Sink& sink, const T& v, Layout layout = Layout::compact) {
  TextWriter w(sink, layout);
  return Codec<T>::write(w, v);
}

template <typename T>
Result<std::string> write_text(const T& v, Layout layout = Layout::compact) {
  std::string s;
  StringSink sink(s);
  NUVEX_JSON_TRY(write_to(sink, v, layout));
  return s;
}

template <typename T>
Result<std::string> write_pretty_text(const T& v) {
  return write_text(v, Layout::pretty);
}

template <typename T>
Result<Value> write_value(const T& v) {
  ValueBuilder b;
  NUVEX_JSON_TRY(Codec<T>::write(b, v));
  return b.take();
}

}  // namespace nuvex::json
