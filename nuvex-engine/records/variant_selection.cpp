#include "nuvex-engine/records/variant_selection.hpp"

#include "nuvex-base/json/records.hpp"

namespace nuvex::engine::records {

json::Value VariantSelection::to_value() const { return *json::write_value(*this); }

json::Result<VariantSelection> VariantSelection::from_value(const json::Value& v) {
  return json::read_value<VariantSelection>(v);
}

}  // namespace nuvex::engine::records
