/*
 * Runs one antivirus scan from the settings to a verdict. scan_file first asks should_scan, then
 * has resolve_scanner choose the program, fills in the file's path, runs the program with captured
 * output and passes its exit status and report to verdict_for_exit. Failures on the way come back
 * as verdict::Error.
 */
#include "nuvex-core/antivirus/scan_file.hpp"

#include <system_error>

#include "nuvex-base/platform/process/captured_run.hpp"
#include "nuvex-core/antivirus/scanner_command.hpp"
#include "nuvex-core/antivirus/should_scan.hpp"

namespace nuvex::core::antivirus {

std::string timed_out_text(concurrency::Clock::duration limit) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  const auto amount = [](long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  // Whole minutes are given as minutes, anything else as seconds: 600 gives "10 minutes", 60 "1
  // minute", 90 "90 seconds". The test for more than zero makes a zero limit read "0 seconds".
  return "scanner timed out after " +
         (seconds % 60 == 0 && seconds > 0 ? amount(seconds / 60, "minute") : amount(seconds, "second"));
}

ScanVerdict scan_file(const settings::Antivirus& settings, const std::filesystem::path& file,
                      const ScanOptions& options) {
  if (!should_scan(settings, file)) return verdict::Skipped{};
  const platform::ProcessEnvironment process_env;
  const auto scanner = resolve_scanner(settings, options.env ? *options.env : process_env);
  if (!scanner) return verdict::Error{"No antivirus scanner found"};

  std::error_code ec;
  // An absolute path begins with '/', so a file named like an option ("-x") is not taken for one.
  // If the path cannot be made absolute, it is used as given.
  auto absolute = std::filesystem::absolute(file, ec);
  if (ec) absolute = file;
  platform::ProcessSpec process{scanner->program, antivirus_args(scanner->args, absolute.native()),
                             platform::ProcessGrouping::own_group, false};
  platform::CaptureOptions capture;
  capture.time_limit = options.time_limit;
  capture.clock = options.clock;
  auto run = platform::run_captured(process, capture);
  if (!run) return verdict::Error{run.error().message()};
  // Comes before the exit status is judged, since a scanner killed at the limit says nothing about
  // the file.
  if (run->timed_out) return verdict::Error{timed_out_text(options.time_limit)};
  return verdict_for_exit(run->status, settings.kind, scanner->program, scan_report(run->out, run->err));
}

}  // namespace nuvex::core::antivirus
