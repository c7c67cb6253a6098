#pragma once

#include <filesystem>

#include "nuvex-core/settings/antivirus.hpp"

namespace nuvex::core::antivirus {

// Whether a file goes to the scanner: scanning is on, and the list of extensions is empty or holds
// the file's extension (entries without their leading dots, ASCII case ignored, not trimmed; an
// empty or dots-only entry matches files without one).
bool should_scan(const settings::Antivirus& settings, const std::filesystem::path& file);

}  // namespace nuvex::core::antivirus
