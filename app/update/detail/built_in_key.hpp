#pragma once

#include <string_view>

namespace nuvex::app::update::detail {

// The build's constant VANDU_UPDATE_PUBLIC_KEY: 152 base64 characters of a minisign public key
// file's text, checked when the build is configured.
std::string_view built_in_update_key();

}  // namespace nuvex::app::update::detail
