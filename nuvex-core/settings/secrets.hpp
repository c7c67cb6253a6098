#pragma once

#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/settings/settings.hpp"

// The two secrets of the settings, the proxy's password and the model hub's token: kept in the back
// end, protected in the store, and never sent to a page in clear.
namespace nuvex::core::settings {

// What a page is shown for a secret that is set (an empty one stays empty). Sent back unchanged
// in a settings patch, it keeps the stored secret.
inline constexpr std::string_view kSecretShown = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

// Each secret of the document with its key path ("proxy.password", "huggingFace.token").
template <typename F>
void for_each_secret(Settings& s, F&& f) {
  f("proxy", "password", s.proxy.password);
  f("huggingFace", "token", s.hugging_face.token);
}

// The document as the pages get it: each secret that is set shown as kSecretShown.
Settings shown_to_pages(Settings settings);

// A page's settings patch with every secret given as kSecretShown taken out, so that the stored
// secret stays; a new text (or "") replaces it as before.
json::Value without_shown_secrets(json::Value patch);

}  // namespace nuvex::core::settings
