/*
 * Builds default Downloads records, filling in the folder that the member initialisers leave
 * empty.
 */
#include "nuvex-core/settings/downloads.hpp"

#include "nuvex-core/settings/detail/download_dir_scope.hpp"

namespace nuvex::core::settings {

Downloads Downloads::defaults(const DownloadDirSource& source) {
  Downloads d;
  d.default_dir = source ? source() : detail::scoped_download_dir();
  return d;
}

// The nullptr becomes an empty source, which sends defaults to scoped_download_dir.
Downloads Downloads::scoped_defaults() { return defaults(nullptr); }

}  // namespace nuvex::core::settings
