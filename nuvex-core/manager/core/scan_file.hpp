#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "nuvex-core/settings/antivirus.hpp"

// The virus scan of a finished file.
namespace nuvex::core::manager::core {

namespace scan_verdict {
struct Clean {};
struct Threat {
  std::string details;  // the scanner's first six non-blank report lines
};
struct Error {
  std::string text;
};
struct Skipped {};  // no scan was due
}  // namespace scan_verdict

using ScanVerdict = std::variant<scan_verdict::Clean, scan_verdict::Threat, scan_verdict::Error, scan_verdict::Skipped>;

// Scans the file with the configured scanner. No scanner is built into this program yet: every
// file is skipped.
ScanVerdict scan_file(const settings::Antivirus& antivirus, const std::filesystem::path& path);

// The item's error text for a verdict: "Antivirus: threat detected", a line feed and the details
// for a threat; none for every other verdict.
std::optional<std::string> scan_error_text(const ScanVerdict& verdict);

}  // namespace nuvex::core::manager::core
