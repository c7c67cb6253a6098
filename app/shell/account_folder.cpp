/*
 * Works out the account folder's path and, as a separate step, creates it for its owner alone.
 */
#include "app/shell/account_folder.hpp"

#include <system_error>

#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/folders.hpp"

namespace nuvex::app::shell {

std::expected<std::filesystem::path, std::string> account_folder(const platform::Environment& env) {
  auto state = platform::state_home(env);
  if (state.empty()) return std::unexpected("no home folder for the account folder");
  return state / platform::kAppFolderName / "relay";
}

std::expected<void, std::string> make_account_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Applies to a folder that already existed too, but not to its parents. It is skipped after a
  // failed creation, so `ec` still holds that first error.
  if (!ec) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  if (ec) return std::unexpected("create account folder " + folder.string() + ": " + ec.message());
  return {};
}

}  // namespace nuvex::app::shell
