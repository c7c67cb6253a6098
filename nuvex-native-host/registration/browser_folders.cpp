/*
 * Works out, from a browser's table entry and the environment, the paths where that browser keeps
 * its manifests and profile, and probes whether they exist. The key path is built on the manifest
 * folder, which in turn hangs from either the config home or the home folder. Nothing is created
 * or changed here.
 */
#include "nuvex-native-host/registration/browser_folders.hpp"

#include <string>
#include <system_error>

#include "nuvex-base/platform/folders.hpp"
#include "nuvex-native-host/registration/manifest.hpp"

namespace nuvex::native_host::registration {
namespace {

std::filesystem::path root_folder(FolderRoot root, const platform::Environment& env) {
  return root == FolderRoot::Config ? platform::config_home(env) : platform::home_dir(env);
}

}  // namespace

std::filesystem::path browser_manifest_folder(Browser browser, const platform::Environment& env) {
  const auto& info = browser_info(browser);
  return root_folder(info.root, env) / info.manifest_folder;
}

std::filesystem::path browser_key_path(Browser browser, const platform::Environment& env) {
  return browser_manifest_folder(browser, env) / (std::string(kNativeHostName) + ".json");
}

// The error_code overload keeps a failed probe, such as a parent that may not be searched, from
// throwing; it then counts as not there.
bool browser_folder_exists(Browser browser, const platform::Environment& env) {
  std::error_code ec;
  return std::filesystem::exists(browser_manifest_folder(browser, env).parent_path(), ec);
}

bool browser_installed(Browser browser, const platform::Environment& env) {
  const auto& info = browser_info(browser);
  auto root = root_folder(info.root, env);
  // One existing marker is enough, and a browser without markers is never reported as installed.
  for (auto marker : info.profile_markers) {
    std::error_code ec;
    if (std::filesystem::exists(root / marker, ec)) return true;
  }
  return false;
}

}  // namespace nuvex::native_host::registration
