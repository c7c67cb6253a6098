#pragma once

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/messages.hpp"
#include "nuvex-base/json/shape.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::json {

// A field that must be a JSON object, kept as its value tree (a settings patch, a decision, the
// times of browsers by id); anything else is refused "expected a map". Its shape is any object.
struct ObjectCodec {
  static Status read(Input& in, Value& out) {
    auto token = in.peek();
    if (!token) return std::unexpected(token.error());
    if (*token != Token::object) return std::unexpected(invalid_type(in, "a map"));
    return Codec<Value>::read(in, out);
  }
  static Status write(Output& out, const Value& v) { return Codec<Value>::write(out, v); }
  static shape::Shape shape(shape::Catalog&) { return shape::Shape{shape::Kind::object, {}, {}, {}}; }
};

}  // namespace nuvex::json
