/*
 * Turns the raw end of a scanner run into a verdict and a short readable report. scan_report
 * condenses the output, verdict_for_exit attaches that report to a threat or error, and
 * threat_error_text later reads it back out of a threat.
 */
#include "nuvex-core/antivirus/scan_verdict.hpp"

#include <vector>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/antivirus/scanner_command.hpp"

namespace nuvex::core::antivirus {

std::string scan_report(std::string_view out, std::string_view err) {
  // Standard error comes last and shares the limit of six: after five lines of standard output,
  // just one line of it fits.
  const auto all = text::to_valid_utf8(out) + text::to_valid_utf8(err);
  std::string report;
  std::size_t kept = 0;
  std::string_view rest = all;
  while (kept < kReportLines && !rest.empty()) {
    const auto newline = rest.find('\n');
    auto line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
    if (newline != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Trimming serves only to find blank lines; a kept line retains its indentation. Blank lines
    // do not count towards the limit.
    if (text::trim(line).empty()) continue;
    if (kept++ > 0) report += '\n';
    report += line;
  }
  return report;
}

std::optional<std::string> threat_error_text(const ScanVerdict& verdict) {
  const auto* threat = std::get_if<verdict::Threat>(&verdict);
  if (threat == nullptr) return std::nullopt;
  return std::string(kThreatText) + threat->details;
}

ScanVerdict verdict_for_exit(const platform::ExitStatus& status, settings::AntivirusKind kind,
                             const std::filesystem::path& program, std::string report) {
  if (status.code == 0) return verdict::Clean{};
  if (status.code == 1 && kind != settings::AntivirusKind::defender) return verdict::Threat{std::move(report)};
  // Code 2 is judged by the program's file name, not the configured kind, so a custom command that
  // names Defender's scanner counts too.
  if (status.code == 2 && is_defender_scanner(program)) return verdict::Threat{std::move(report)};
  return verdict::Error{std::move(report)};
}

}  // namespace nuvex::core::antivirus
