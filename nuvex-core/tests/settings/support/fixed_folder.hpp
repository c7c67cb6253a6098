#pragma once

#include <string_view>

#include "nuvex-core/settings/download_dir_source.hpp"

namespace nuvex::core::settings::test {

// The default download folder every settings test uses, so outputs match the golden files.
inline constexpr std::string_view kFakeDownloadDir = "/home/vandu/Downloads";

inline const DownloadDirSource& fake_source() {
  static const DownloadDirSource source = fixed_download_dir(std::string(kFakeDownloadDir));
  return source;
}

}  // namespace nuvex::core::settings::test
