/*
 * Clears a download from its save folder by way of the desktop trash. Both entry points start from
 * the same test for the finished file; the first answers whether a deletion would be final, and
 * the second performs it, so both judge an item alike as long as the disk and environment do not
 * change between the calls.
 */
#include "nuvex-core/manager/placement/desktop_trash_files.hpp"

#include <filesystem>
#include <system_error>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/desktop_trash.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::placement {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTrashLogTarget = "nuvex_core::manager";

bool finished_file_there(const store::DownloadItem& item) {
  std::error_code ec;
  // The name is checked first, so no path is built from a name that is not plain. The link itself
  // is examined, so a dangling link counts as there.
  return engine::naming::is_plain_component(item.file_name) &&
         fs::exists(fs::symlink_status(item.save_dir / item.file_name, ec));
}

}  // namespace

bool file_lacks_trash(const store::DownloadItem& item, const platform::Environment& env) {
  return finished_file_there(item) && !platform::trash_for(item.save_dir / item.file_name, env).has_value();
}

void trash_item_files(const store::DownloadItem& item, const platform::Environment& env, std::time_t now) {
  if (!finished_file_there(item)) {
    remove_part_files(item);
    return;
  }
  const fs::path file = item.save_dir / item.file_name;
  if (!platform::trash_for(file, env)) {
    log::info(kTrashLogTarget, "no trash for the file: deleted", {{"path", file.string()}});
    remove_item_files(item);
    return;
  }
  if (auto moved = platform::move_to_trash(file, env, now); !moved) {
    log::warn(kTrashLogTarget, "file not moved to the trash: kept", {{"path", file.string()}, {"error", moved.error()}});
  }
  // Reached after a failed move too: the finished file stays, but its partial data still goes.
  remove_part_files(item);
}

}  // namespace nuvex::core::manager::placement
