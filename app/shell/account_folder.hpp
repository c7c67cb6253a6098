#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "nuvex-base/platform/environment.hpp"

namespace nuvex::app::shell {

// The account folder: "Vandu/relay" under the state home ($XDG_STATE_HOME, else ~/.local/state).
// It never falls back to the shared temporary folder, where another user could plant it: without
// a home folder there is none.
std::expected<std::filesystem::path, std::string> account_folder(const platform::Environment& env);

// Creates the folder with its missing parents and makes it 0700.
std::expected<void, std::string> make_account_folder(const std::filesystem::path& folder);

}  // namespace nuvex::app::shell
