/*
 * Swaps set secrets for a placeholder on the way to a page and takes that placeholder out of
 * patches coming back. Both directions use for_each_secret, so they cover the same fields.
 */
#include "nuvex-core/settings/secrets.hpp"

namespace nuvex::core::settings {

Settings shown_to_pages(Settings settings) {
  for_each_secret(settings, [](std::string_view, std::string_view, std::string& value) {
    if (!value.empty()) value = std::string(kSecretShown);
  });
  return settings;
}

json::Value without_shown_secrets(json::Value patch) {
  // Serves only to make for_each_secret supply the section and key names; its values are ignored.
  Settings probe;
  json::Object* top = patch.as_object();
  if (!top) return patch;
  for_each_secret(probe, [top](std::string_view section, std::string_view key, std::string&) {
    auto found = top->find(section);
    if (found == top->end()) return;
    json::Object* fields = found->second.as_object();
    if (!fields) return;
    auto secret = fields->find(key);
    if (secret != fields->end() && secret->second.as_string() && *secret->second.as_string() == kSecretShown) {
      // The key is erased, not emptied: merging leaves an absent key alone, whereas "" would clear
      // the stored secret.
      fields->erase(secret);
    }
  });
  return patch;
}

}  // namespace nuvex::core::settings
