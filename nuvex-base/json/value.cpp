/*
 * Names the node kinds, keeps non-finite floats out of the tree and looks up object entries.
 */
#include "nuvex-base/json/value.hpp"

#include <cmath>

namespace nuvex::json {

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::null: return "null";
    case Kind::boolean: return "boolean";
    case Kind::u64: return "u64";
    case Kind::i64: return "i64";
    case Kind::f64: return "f64";
    case Kind::string: return "string";
    case Kind::array: return "array";
    case Kind::object: return "object";
  }
  return "unknown";
}

Value::Value(double d) {
  // Without the assignment data_ keeps its first alternative, std::monostate, and that is what
  // makes NaN or an infinity null.
  if (std::isfinite(d)) data_ = d;
}

const Value* Value::find(std::string_view key) const {
  const Object* o = as_object();
  if (o == nullptr) return nullptr;
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

}  // namespace nuvex::json
