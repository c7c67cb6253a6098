/*
 * Decides whether the calling extension is served, and gathers the ids accepted beyond the
 * built-in ones. Ids split from the variable stay raw in the list; the comparison trims them and
 * passes over empty ones.
 */
#include "nuvex-native-host/host/caller_check.hpp"

#include <algorithm>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-native-host/registration/extension_ids.hpp"
#include "nuvex-native-host/registration/manifest_ids.hpp"

namespace nuvex::native_host::host {

std::vector<std::string> extra_extension_ids(const std::optional<std::string>& value) {
  std::vector<std::string> ids;
  if (!value || !text::is_valid_utf8(*value)) return ids;
  std::string_view rest = *value;
  for (;;) {
    auto comma = rest.find(',');
    // At the last entry comma is npos and substr takes all that is left, so it is stored before
    // the return: "a,,b" gives "a", "" and "b", and an empty value gives one empty entry.
    ids.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) return ids;
    rest.remove_prefix(comma + 1);
  }
}

bool is_allowed_caller(const std::optional<std::string>& caller, const std::vector<std::string>& extra_ids) {
  if (!caller) return false;
  std::string_view id = registration::chrome_id_of_origin(text::trim(*caller));
  // A caller without an id is turned away before any list is searched.
  if (id.empty()) return false;
  auto chrome = registration::allowed_chrome_extension_ids();
  if (std::ranges::find(chrome, id) != chrome.end()) return true;
  if (id == registration::builtin_firefox_extension_id()) return true;
  return std::ranges::any_of(extra_ids, [&](const std::string& extra) {
    auto trimmed = text::trim(extra);
    return !trimmed.empty() && trimmed == id;
  });
}

std::vector<std::string> served_extra_ids(const std::optional<std::string>& variable,
                                          const std::filesystem::path& manifest_folder) {
  auto ids = extra_extension_ids(variable);
  auto registered = registration::manifest_extension_ids(manifest_folder);
  // Pointers avoid copying the two lists; Chrome ids are added before Firefox ids.
  for (auto* list : {&registered.chrome, &registered.firefox}) {
    for (auto& id : *list) registration::add_extension_id(ids, id);
  }
  return ids;
}

}  // namespace nuvex::native_host::host
