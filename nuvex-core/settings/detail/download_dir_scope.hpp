#pragma once

#include <filesystem>

#include "nuvex-core/settings/download_dir_source.hpp"

namespace nuvex::core::settings::detail {

// The record codec builds defaults without arguments, so the settings operations name the
// source for the reads they run on this thread with a scope. Outside every scope (the codec used
// directly) the process environment is asked, as the program itself would.
class DownloadDirScope {
 public:
  explicit DownloadDirScope(const DownloadDirSource& source);
  ~DownloadDirScope();
  DownloadDirScope(const DownloadDirScope&) = delete;
  DownloadDirScope& operator=(const DownloadDirScope&) = delete;

 private:
  const DownloadDirSource* previous_;
};

// The folder from the innermost scope of this thread, else from the process environment.
std::filesystem::path scoped_download_dir();

}  // namespace nuvex::core::settings::detail
