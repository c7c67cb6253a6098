/*
 * Assembles the lists of extension ids the host accepts from values fixed at build time. The
 * Chrome list starts with the built-in id and takes up to two extras that pass a form check, while
 * the Firefox list is a single id.
 */
#include "nuvex-native-host/registration/extension_ids.hpp"

#include <algorithm>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::native_host::registration {

bool is_chrome_extension_id(std::string_view id) {
  return id.size() == 32 && std::ranges::all_of(id, [](char c) { return c >= 'a' && c <= 'p'; });
}

std::vector<std::string> chrome_extension_ids(std::string_view builtin, std::string_view extra1, std::string_view extra2) {
  // The built-in id goes in without the form check, so the list always has at least one entry.
  std::vector<std::string> ids{std::string(builtin)};
  for (auto extra : {extra1, extra2}) {
    auto id = text::trim(extra);
    // An unset extra fails the length test and is skipped; one that repeats the built-in id or the
    // first extra is dropped as well.
    if (is_chrome_extension_id(id) && std::ranges::find(ids, id) == ids.end()) ids.emplace_back(id);
  }
  return ids;
}

std::string_view builtin_chrome_extension_id() { return VANDU_CHROME_EXTENSION_ID; }
std::string_view builtin_firefox_extension_id() { return VANDU_FIREFOX_EXTENSION_ID; }

std::vector<std::string> allowed_chrome_extension_ids() {
  return chrome_extension_ids(VANDU_CHROME_EXTENSION_ID, VANDU_CHROME_EXTENSION_ID_EXTRA1,
                              VANDU_CHROME_EXTENSION_ID_EXTRA2);
}

std::vector<std::string> allowed_firefox_extension_ids() { return {std::string(VANDU_FIREFOX_EXTENSION_ID)}; }

}  // namespace nuvex::native_host::registration
