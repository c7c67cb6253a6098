/*
 * Stores small values as sealed files, one for each key, under the account folder. Reading,
 * writing and deleting derive the same path from the key, so no index is kept.
 */
#include "app/account/key_store.hpp"

#include <sys/stat.h>

#include "app/account/account_state.hpp"
#include "app/account/sealed_file.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-video/media/sha256_text.hpp"

namespace nuvex::app::account {
namespace {

constexpr std::string_view kKeyStoreLog = "account";

}  // namespace

std::filesystem::path key_file_path(const std::filesystem::path& folder, std::string_view key) {
  // The digest gives a key of whatever length a file name of 36 characters, with no path
  // separators from the key in it.
  return folder / "keys" / (video::media::sha256_hex(key).substr(0, 32) + ".bin");
}

std::optional<std::string> load_value(const AccountState& account, std::string_view key) {
  // An empty folder would make the path relative to the working folder.
  if (account.folder().empty()) return std::nullopt;
  return read_sealed_file(account.protection(), key_file_path(account.folder(), key));
}

void store_value(const AccountState& account, std::string_view key, const std::optional<std::string>& value) {
  if (account.folder().empty()) {
    log::warn(kKeyStoreLog, "value not stored: there is no account folder");
    return;
  }
  const std::filesystem::path file = key_file_path(account.folder(), key);
  if (!value) {
    if (auto removed = remove_sealed_file(file); !removed) {
      log::warn(kKeyStoreLog, "stored value not deleted", {{"error", removed.error()}});
    }
    return;
  }
  std::error_code ec;
  // The call returns true only when it made the folder, so an existing folder keeps its mode.
  if (std::filesystem::create_directories(file.parent_path(), ec)) ::chmod(file.parent_path().c_str(), 0700);
  if (auto written = write_sealed_file(account.protection(), file, *value); !written) {
    log::warn(kKeyStoreLog, "value not stored", {{"error", written.error()}});
  }
}

}  // namespace nuvex::app::account
