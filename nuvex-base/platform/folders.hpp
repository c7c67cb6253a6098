#pragma once

#include <filesystem>

#include "nuvex-base/platform/environment.hpp"

// The user's folders, by the XDG base-directory rules.
namespace nuvex::platform {

// The user's home folder: $HOME when not empty, else the password database's entry, else empty.
std::filesystem::path home_dir(const Environment& env);
// $XDG_DATA_HOME (absolute only), else ~/.local/share. Parent of the data folder.
std::filesystem::path data_home(const Environment& env);
// $XDG_STATE_HOME (absolute only), else ~/.local/state. Parent of the account folder.
std::filesystem::path state_home(const Environment& env);
// $XDG_CONFIG_HOME (absolute only), else ~/.config.
std::filesystem::path config_home(const Environment& env);

// The folder downloads go to by default; cannot fail. In order: the DOWNLOAD entry of
// $XDG_CONFIG_HOME/user-dirs.dirs, $HOME joined with "Downloads", the profile folder (the password
// database's home folder itself, for when $HOME is unset, empty or unusable), the relative path
// ".". A candidate whose name is not valid UTF-8 is passed over, since the settings document could
// not hold it as text.
std::filesystem::path default_download_dir(const Environment& env);

}  // namespace nuvex::platform
