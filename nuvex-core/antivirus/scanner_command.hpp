#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/antivirus.hpp"

// Which scanner program runs, with which arguments.
namespace nuvex::core::antivirus {

// Stands in the arguments for the file to scan.
inline constexpr std::string_view kFilePlaceholder = "{file}";
// The placeholder the settings sheet once named: arguments stored with it still scan the file.
inline constexpr std::string_view kOldFilePlaceholder = "[FILE]";
// ClamAV's command-line scanner, looked for in the PATH folders.
inline constexpr std::string_view kClamScanName = "clamscan";

struct ScannerCommand {
  std::filesystem::path program;
  std::vector<std::string> args;  // may hold "{file}"
  friend bool operator==(const ScannerCommand&, const ScannerCommand&) = default;
};

// The scanner for the settings' kind; none when there is none:
// - defender: none (Defender has no form on this system);
// - auto and clamav: the first PATH folder (split at ':', empty entries skipped) holding a regular
//   file "clamscan", with "--no-summary" "{file}"; none when PATH is unset;
// - custom: the trimmed `command` (not looked for: a missing one shows when run) with
//   split_scanner_args(args); none when the command is blank.
std::optional<ScannerCommand> resolve_scanner(const settings::Antivirus& settings, const platform::Environment& env);

// The arguments of one text: white space (outside double quotes) separates them; a double quote
// toggles quoting, is dropped and makes an argument present (`""` alone is an empty argument).
// There is no escape: a"b c"d is the one argument `ab cd`; an open quote runs to the end.
std::vector<std::string> split_scanner_args(std::string_view text);

// Each argument with every "{file}" and "[FILE]" (exact case) replaced by the path; the path stays
// one argument.
std::vector<std::string> antivirus_args(const std::vector<std::string>& args, std::string_view path);

// Whether the program is Defender's command-line scanner: its file name is "MpCmdRun.exe",
// ASCII case ignored.
bool is_defender_scanner(const std::filesystem::path& program);

}  // namespace nuvex::core::antivirus
