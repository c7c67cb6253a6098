#pragma once

#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

// A whole-number field of a section of the document, as its field list describes it: the
// section's key, the field's key and the bounds the field list carries (none: unbounded).
struct NumericField {
  std::string section;
  std::string key;
  std::optional<json::FieldBounds> bounds;
  bool operator==(const NumericField&) const = default;
};

// Every whole-number field of every section, in the document's order (sections, then fields).
std::vector<NumericField> numeric_fields();

}  // namespace nuvex::core::settings
