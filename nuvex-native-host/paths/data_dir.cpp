#include "nuvex-native-host/paths/data_dir.hpp"

#include "nuvex-base/ipc/ipc_info.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::native_host::paths {
namespace {

const std::string* counted(const std::optional<std::string>& value) {
  return value && !value->empty() ? &*value : nullptr;
}

}  // namespace

std::filesystem::path resolve_data_dir(const platform::Environment& env,
                                       const std::optional<std::filesystem::path>& host_program) {
  std::optional<std::filesystem::path> folder;
  if (host_program && host_program->has_parent_path()) folder = host_program->parent_path();
  return platform::app_data_dir(env, folder);
}

std::filesystem::path resolve_data_dir() {
  return resolve_data_dir(platform::ProcessEnvironment{}, platform::program_path());
}

std::optional<std::filesystem::path> portable_data_dir(const std::filesystem::path& program) {
  if (!program.has_parent_path()) return std::nullopt;
  return platform::portable_data_dir(program.parent_path());
}

std::optional<std::filesystem::path> default_data_dir(std::string_view system,
                                                      const std::optional<std::string>& data_dir,
                                                      const std::optional<std::string>& app_data,
                                                      const std::optional<std::string>& home,
                                                      const std::optional<std::string>& xdg) {
  const auto app = platform::kAppFolderName;
  if (auto* named = counted(data_dir)) return std::filesystem::path(*named);
  if (system == "macos") {
    if (auto* h = counted(home)) return std::filesystem::path(*h) / "Library" / "Application Support" / app;
    return std::nullopt;
  }
  if (system == "windows") {
    if (auto* a = counted(app_data)) return std::filesystem::path(*a) / app;
    return std::nullopt;
  }
  if (auto* x = counted(xdg); x && text::to_valid_utf8(*x).starts_with('/')) return std::filesystem::path(*x) / app;
  if (auto* h = counted(home)) return std::filesystem::path(*h) / ".local" / "share" / app;
  return std::nullopt;
}

std::filesystem::path ipc_json_path(const std::filesystem::path& data_dir) { return data_dir / ipc::kIpcFileName; }
std::filesystem::path logs_dir(const std::filesystem::path& data_dir) { return platform::app_log_dir(data_dir); }
std::filesystem::path native_messaging_dir(const std::filesystem::path& data_dir) {
  return data_dir / "native-messaging";
}

}  // namespace nuvex::native_host::paths
