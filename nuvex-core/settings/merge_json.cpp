/*
 * Overlays one JSON tree on another in place, recursing only where both sides are objects:
 * {"a":{"x":1,"y":2}} with {"a":{"y":3}} gives {"a":{"x":1,"y":3}}, while an array is replaced
 * whole.
 */
#include "nuvex-core/settings/merge_json.hpp"

namespace nuvex::core::settings {

void merge_json(json::Value& target, const json::Value& patch) {
  json::Object* into = target.as_object();
  const json::Object* from = patch.as_object();
  if (into == nullptr || from == nullptr) {
    target = patch;
    return;
  }
  for (const auto& [key, value] : *from) {
    if (auto it = into->find(key); it != into->end()) {
      merge_json(it->second, value);
    } else {
      into->emplace(key, value);
    }
  }
}

}  // namespace nuvex::core::settings
