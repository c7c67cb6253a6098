/*
 * Answers Skipped for each file without opening it, and makes item text from a Threat verdict
 * alone; an Error verdict gives none, like Clean and Skipped.
 */
#include "nuvex-core/manager/core/scan_file.hpp"

namespace nuvex::core::manager::core {

ScanVerdict scan_file(const settings::Antivirus& /*antivirus*/, const std::filesystem::path& /*path*/) {
  return scan_verdict::Skipped{};
}

std::optional<std::string> scan_error_text(const ScanVerdict& verdict) {
  if (const auto* threat = std::get_if<scan_verdict::Threat>(&verdict)) {
    return "Antivirus: threat detected\n" + threat->details;
  }
  return std::nullopt;
}

}  // namespace nuvex::core::manager::core
