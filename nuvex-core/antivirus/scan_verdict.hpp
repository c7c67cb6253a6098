#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-base/platform/process/child_process.hpp"
#include "nuvex-core/settings/antivirus.hpp"

// What a scan found, and how a scanner's exit and output read.
namespace nuvex::core::antivirus {

namespace verdict {
// The scanner ran and found nothing.
struct Clean {
  friend bool operator==(const Clean&, const Clean&) = default;
};
// The scanner reported a threat; `details` is its report.
struct Threat {
  std::string details;
  friend bool operator==(const Threat&, const Threat&) = default;
};
// No scanner, it could not run, or its end means neither clean nor threat.
struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};
// The settings leave this file out.
struct Skipped {
  friend bool operator==(const Skipped&, const Skipped&) = default;
};
}  // namespace verdict

using ScanVerdict = std::variant<verdict::Clean, verdict::Threat, verdict::Error, verdict::Skipped>;

// The error text a threat gives the finished item: this, then the report (possibly empty).
inline constexpr std::string_view kThreatText = "Antivirus: threat detected\n";
// kThreatText and the details for a threat; none for every other verdict.
std::optional<std::string> threat_error_text(const ScanVerdict& verdict);

// How many non-blank lines of the scanner's output the report keeps.
inline constexpr std::size_t kReportLines = 6;

// The report of a run: standard output followed by standard error (each made valid UTF-8), split at
// "\n" (a "\r" before it dropped), blank lines left out, the first six joined by "\n".
std::string scan_report(std::string_view out, std::string_view err);

// The verdict of a scanner's end: exit code 0 clean; 1 a threat unless the configured kind is
// defender (then an error); 2 a threat when the program is Defender's scanner, else an error;
// anything else (another code, a signal) an error. Threat and error carry the report.
ScanVerdict verdict_for_exit(const platform::ExitStatus& status, settings::AntivirusKind kind,
                             const std::filesystem::path& program, std::string report);

}  // namespace nuvex::core::antivirus
