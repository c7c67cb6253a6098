/*
 * Locates the updater's package folder and tells whether a file lies directly in it, comparing
 * resolved folders.
 */
#include "app/update/update_paths.hpp"

#include <system_error>

namespace nuvex::app::update {

std::filesystem::path updates_folder(const std::filesystem::path& data_dir) {
  return data_dir / std::string(kUpdatesFolderName);
}

bool in_updates_folder(const std::filesystem::path& data_dir, const std::filesystem::path& file) {
  // A relative path would be resolved against the current directory. A last part of ".." would
  // name a folder other than the parent compared below.
  if (!file.is_absolute() || !file.has_filename() || file.filename() == "." || file.filename() == "..") return false;
  std::error_code ec;
  const auto folder = std::filesystem::canonical(file.parent_path(), ec);
  if (ec) return false;
  const auto updates = std::filesystem::canonical(updates_folder(data_dir), ec);
  return !ec && folder == updates;
}

}  // namespace nuvex::app::update
