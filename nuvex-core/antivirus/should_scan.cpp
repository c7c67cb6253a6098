/*
 * Decides from the settings alone whether a file is scanned, going by its name and never opening
 * it.
 */
#include "nuvex-core/antivirus/should_scan.hpp"

#include <algorithm>
#include <string_view>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-core/manager/placement/extension.hpp"

namespace nuvex::core::antivirus {

bool should_scan(const settings::Antivirus& settings, const std::filesystem::path& file) {
  if (!settings.enabled) return false;
  if (settings.extensions.empty()) return true;
  const auto extension = core::manager::placement::lowercase_extension(file.native()).value_or("");
  return std::ranges::any_of(settings.extensions, [&](std::string_view entry) {
    // For an empty or dots-only entry the search gives npos; min cuts that to the entry's size, as
    // remove_prefix may not go past the end.
    entry.remove_prefix(std::min(entry.find_first_not_of('.'), entry.size()));
    return text::ascii_iequal(entry, extension);
  });
}

}  // namespace nuvex::core::antivirus
