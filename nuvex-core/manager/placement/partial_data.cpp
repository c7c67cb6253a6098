#include "nuvex-core/manager/placement/partial_data.hpp"

#include <filesystem>
#include <optional>
#include <system_error>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-engine/core/limits/config.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"

namespace nuvex::core::manager::placement {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLogTarget = "nuvex_core::manager";
constexpr std::string_view kWorkDirPrefix = ".vandu-";
constexpr std::size_t kWorkDirIdChars = 12;

fs::file_type entry_type(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type();  // not_found (or none) on failure
}

void log_failure(std::string_view what, const fs::path& path, const std::error_code& ec) {
  if (ec && ec != std::errc::no_such_file_or_directory) {
    log::warn(kLogTarget, what, {{"path", path.string()}, {"error", ec.message()}});
  }
}

// Removes the entry unless it is a folder (a link is removed as itself).
void remove_file(const fs::path& path) {
  const auto type = entry_type(path);
  if (type == fs::file_type::not_found || type == fs::file_type::none || type == fs::file_type::directory) return;
  std::error_code ec;
  fs::remove(path, ec);
  log_failure("cannot remove file", path, ec);
}

// Removes a real folder with all its content; a link or a file of that name stays.
void remove_tree(const fs::path& path) {
  if (entry_type(path) != fs::file_type::directory) return;
  std::error_code ec;
  fs::remove_all(path, ec);
  log_failure("cannot remove folder", path, ec);
}

// The folder as a lexically normal path without a trailing separator ("" for ".").
fs::path normal_folder(const fs::path& folder) {
  auto normal = folder.lexically_normal();
  if (!normal.empty() && !normal.has_filename()) normal = normal.parent_path();
  return normal == "." ? fs::path() : normal;
}

// Whether a lexically normal path names an entry directly in the folder.
bool directly_in(const fs::path& normal, const fs::path& folder) {
  return normal.has_filename() && normal.filename() != ".." && normal.parent_path() == normal_folder(folder);
}

// The part path recorded in the resume record, read lexically ("a/b/../c" is "a/c"), so it is
// removed by the name that was checked and never through a folder named on the way.
std::optional<fs::path> recorded_part_path(const store::DownloadItem& item) {
  if (!item.resume || !item.resume->is_object()) return std::nullopt;
  const json::Value* value = item.resume->find("part_path");
  if (value == nullptr) value = item.resume->find("partPath");
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return fs::path(*value->as_string()).lexically_normal();
}

}  // namespace

std::string video_work_dir_name(std::string_view item_id) {
  std::size_t end = 0;
  for (std::size_t chars = 0; end < item_id.size() && chars < kWorkDirIdChars; ++chars) {
    end += text::decode_at(item_id, end).length;
  }
  return std::string(kWorkDirPrefix) + std::string(item_id.substr(0, end));
}

void remove_part_files(const store::DownloadItem& item) {
  const std::string part_suffix(engine::core::kDefaultPartSuffix);
  const std::string folder_suffix = part_suffix + std::string(kPartFolderSuffix);
  if (auto recorded = recorded_part_path(item)) {
    const std::string name = recorded->filename().native();
    if (!directly_in(*recorded, item.save_dir)) {
      log::warn(kLogTarget, "recorded part path outside the save folder left alone",
                {{"item", item.id}, {"path", recorded->string()}});
    } else if (name.ends_with(folder_suffix) && entry_type(*recorded) == fs::file_type::directory) {
      remove_tree(*recorded);
    } else if (name.ends_with(part_suffix)) {
      remove_file(*recorded);
    }
  }
  if (engine::naming::is_plain_component(item.file_name)) {
    const fs::path file = item.save_dir / item.file_name;
    remove_file(engine::naming::os_string_concat(file, part_suffix));
    remove_tree(engine::naming::os_string_concat(file, folder_suffix));
  }
  if (item.kind == engine::records::DownloadKind::video) remove_video_work_dir(item);
}

void remove_video_work_dir(const store::DownloadItem& item) {
  const std::string work_dir = video_work_dir_name(item.id);
  if (engine::naming::is_plain_component(work_dir)) remove_tree(item.save_dir / work_dir);
}

void remove_item_files(const store::DownloadItem& item) {
  if (engine::naming::is_plain_component(item.file_name)) remove_file(item.save_dir / item.file_name);
  remove_part_files(item);
}

}  // namespace nuvex::core::manager::placement
