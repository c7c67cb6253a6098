/*
 * Builds a run's account in order: folder and device id, HTTP client, sealing key, then the state
 * that holds them and its saved session. Trouble with the folder is only logged, while a missing
 * client or key ends the start with an error.
 */
#include "app/shell/account_start.hpp"

#include <utility>

#include "app/shell/account_folder.hpp"
#include "app/shell/device_id.hpp"
#include "app/shell/log_target.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/data_protection.hpp"

namespace nuvex::app::shell {

namespace {

// An empty path in the result stands for "no folder", and `start_account` tests for exactly that.
// A folder that could not be made is still returned after the warning.
std::pair<std::filesystem::path, std::string> prepare_account(const platform::Environment& env) {
  auto folder = account_folder(env);
  if (!folder) {
    log::warn(kLogTarget, "no account folder", {{"error", folder.error()}});
    return {{}, load_device_id({})};
  }
  // The folder comes first because the device id is kept in it.
  if (auto made = make_account_folder(*folder); !made) log::warn(kLogTarget, "account folder not made", {{"error", made.error()}});
  return {*folder, load_device_id(*folder)};
}

}  // namespace

std::expected<std::shared_ptr<account::AccountState>, std::string> start_account(const platform::Environment& env,
                                                                                 const account::AccountService& service) {
  auto [folder, device_id] = prepare_account(env);
  auto http = account::account_http_client(service);
  if (!http) return std::unexpected("http client: " + http.error());
  auto key = platform::KeyFileProtection::open(platform::protection_key_folder(env));
  if (!key) return std::unexpected("data protection: " + key.error());
  auto state = std::make_shared<account::AccountState>(std::move(folder), std::move(device_id), service, std::move(*http),
                                                       std::make_shared<platform::KeyFileProtection>(std::move(*key)));
  // Without a folder there is no saved session to read.
  if (!state->folder().empty()) state->load_session();
  if (auto session = state->session()) {
    log::info(kLogTarget, "signed in from the saved session", {{"user", session->user_id}});
  } else {
    log::info(kLogTarget, "signed out");
  }
  return state;
}

}  // namespace nuvex::app::shell
