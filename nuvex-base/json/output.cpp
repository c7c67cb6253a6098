#include "nuvex-base/json/output.hpp"

namespace nuvex::json {

void Output::value(const Value& v) {
  switch (v.kind()) {
    case Kind::null: null(); return;
    case Kind::boolean: boolean(*v.as_bool()); return;
    case Kind::u64: u64(*v.as_u64()); return;
    case Kind::i64: i64(*v.as_i64()); return;
    case Kind::f64: f64(*v.as_f64(), FloatWidth::f64); return;
    case Kind::string: string(*v.as_string()); return;
    case Kind::array:
      begin_array();
      for (const Value& e : *v.as_array()) value(e);
      end_array();
      return;
    case Kind::object:
      begin_object();
      for (const auto& [k, e] : *v.as_object()) {
        key(k);
        value(e);
      }
      end_object();
      return;
  }
}

}  // namespace nuvex::json
