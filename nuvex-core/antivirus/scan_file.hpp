#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/antivirus/scan_verdict.hpp"
#include "nuvex-core/settings/antivirus.hpp"

namespace nuvex::core::antivirus {

// A scanner still running after this long is killed with everything it started.
inline constexpr std::chrono::minutes kScanTimeLimit{10};

struct ScanOptions {
  const platform::Environment* env = nullptr;  // PATH for the scanner's lookup; none: the process's
  const concurrency::Clock* clock = &concurrency::steady_clock();
  concurrency::Clock::duration time_limit = kScanTimeLimit;
};

// "scanner timed out after 10 minutes" for the limit given.
std::string timed_out_text(concurrency::Clock::duration limit);

// Scans one file with the scanner the settings name, blocking the calling thread until the scanner
// ends: skipped when should_scan says no; "No antivirus scanner found"; "<program>: <system text>"
// when it cannot start; after the time limit its process group is killed and the verdict is the
// timed-out error; else the exit code's verdict with the report. The file's absolute path is one
// argument, no shell is involved; at most 1 MiB of each output stream is kept.
ScanVerdict scan_file(const settings::Antivirus& settings, const std::filesystem::path& file,
                      const ScanOptions& options = {});

}  // namespace nuvex::core::antivirus
