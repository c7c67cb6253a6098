#pragma once

#include <filesystem>
#include <functional>

#include "nuvex-base/platform/environment.hpp"

namespace nuvex::core::settings {

// Where the default `defaultDir` of the downloads section comes from. It is asked each time a
// default `Downloads` is built: once per default document and once per read of a `downloads`
// section. The program passes download_dir_from(its environment); tests pass a fixed folder so
// their output does not depend on the machine.
using DownloadDirSource = std::function<std::filesystem::path()>;

// platform::default_download_dir over `env`, which must outlive the source.
DownloadDirSource download_dir_from(const platform::Environment& env);

// Always `dir`.
DownloadDirSource fixed_download_dir(std::filesystem::path dir);

}  // namespace nuvex::core::settings
