/*
 * Locates the running program through /proc and derives the data and log folders from it and the
 * environment. The functions only compute paths, and failures surface as an empty optional or as
 * the next choice in order, not as a created folder.
 */
#include "nuvex-base/platform/data_folder.hpp"

#include <system_error>

#include "nuvex-base/platform/folders.hpp"

namespace nuvex::platform {

std::optional<std::filesystem::path> program_path() {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return std::nullopt;
  return program;
}

std::optional<std::filesystem::path> program_dir() {
  auto program = program_path();
  if (!program || !program->has_parent_path()) return std::nullopt;
  return program->parent_path();
}

std::optional<std::filesystem::path> portable_data_dir(const std::filesystem::path& program_dir) {
  std::error_code ec;
  // The error-code overload returns false on failure, so a folder that cannot be examined counts
  // as not portable instead of throwing.
  if (!std::filesystem::exists(program_dir / kPortableMarker, ec)) return std::nullopt;
  return program_dir / "data";
}

std::filesystem::path app_data_dir(const Environment& env,
                                   const std::optional<std::filesystem::path>& program_dir) {
  if (auto named = env.get(kDataDirVariable); named && !named->empty()) return *named;
  if (program_dir) {
    if (auto portable = portable_data_dir(*program_dir)) return *portable;
  }
  auto parent = data_home(env);
  if (parent.empty()) parent = ".";
  return parent / kAppFolderName;
}

std::filesystem::path app_log_dir(const std::filesystem::path& data_dir) { return data_dir / "logs"; }

}  // namespace nuvex::platform
