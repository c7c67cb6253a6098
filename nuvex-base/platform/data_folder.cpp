#include "nuvex-base/platform/data_folder.hpp"

#include <system_error>

#include "nuvex-base/platform/folders.hpp"

namespace nuvex::platform {

std::optional<std::filesystem::path> program_dir() {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !program.has_parent_path()) return std::nullopt;
  return program.parent_path();
}

std::filesystem::path app_data_dir(const Environment& env,
                                   const std::optional<std::filesystem::path>& program_dir) {
  if (auto named = env.get(kDataDirVariable); named && !named->empty()) return *named;
  if (program_dir) {
    std::error_code ec;
    if (std::filesystem::exists(*program_dir / kPortableMarker, ec)) return *program_dir / "data";
  }
  auto parent = data_home(env);
  if (parent.empty()) parent = ".";
  return parent / kAppFolderName;
}

std::filesystem::path app_log_dir(const std::filesystem::path& data_dir) { return data_dir / "logs"; }

}  // namespace nuvex::platform
