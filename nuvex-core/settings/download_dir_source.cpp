/*
 * Makes sources for the default download folder and keeps a per-thread pointer to the one in
 * force. A scope swaps the pointer in and its destructor puts the earlier one back, so nested
 * scopes must end in reverse order.
 */
#include "nuvex-core/settings/download_dir_source.hpp"

#include "nuvex-base/platform/folders.hpp"
#include "nuvex-core/settings/detail/download_dir_scope.hpp"

namespace nuvex::core::settings {

DownloadDirSource download_dir_from(const platform::Environment& env) {
  return [&env] { return platform::default_download_dir(env); };
}

DownloadDirSource fixed_download_dir(std::filesystem::path dir) {
  return [dir = std::move(dir)] { return dir; };
}

namespace detail {
namespace {
thread_local const DownloadDirSource* current_source = nullptr;
}  // namespace

DownloadDirScope::DownloadDirScope(const DownloadDirSource& source) : previous_(current_source) {
  // Keeps only the address, so the source must outlive the scope.
  current_source = &source;
}

DownloadDirScope::~DownloadDirScope() { current_source = previous_; }

std::filesystem::path scoped_download_dir() {
  // An empty function is passed over too, since calling it would throw.
  if (current_source != nullptr && *current_source) return (*current_source)();
  return platform::default_download_dir(platform::ProcessEnvironment{});
}

}  // namespace detail
}  // namespace nuvex::core::settings
