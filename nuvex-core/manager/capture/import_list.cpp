#include <filesystem>

#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/helpers/import_entries.hpp"

namespace nuvex::core::manager::capture {

namespace {

// A list file may come from another computer, and its folder names where a download writes: it
// is taken only when absolute and free of "..", else the category's folder is chosen.
std::optional<std::filesystem::path> safe_import_folder(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  const std::filesystem::path folder(*text);
  if (!folder.is_absolute()) return std::nullopt;
  for (const auto& part : folder) {
    if (part == "..") return std::nullopt;
  }
  return folder;
}

}  // namespace

std::expected<std::size_t, std::string> CaptureFlow::import_list(std::string_view text) {
  std::vector<NewDownload> downloads;
  for (helpers::ImportEntry& entry : helpers::read_import_entries(text)) {
    NewDownload d;
    d.url = std::move(entry.url);
    d.file_name = std::move(entry.file_name);
    d.save_dir = safe_import_folder(entry.save_dir);
    d.description = entry.description.value_or("");
    downloads.push_back(std::move(d));
  }
  if (downloads.empty()) return 0;
  auto added = core_.add_items(std::move(downloads), start_mode::Later{});
  if (!added) return std::unexpected(added.error());
  return added->size();
}

}  // namespace nuvex::core::manager::capture
