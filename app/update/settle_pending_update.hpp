#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

// At every start: what became of the installation an update started before the last exit.
namespace nuvex::app::update {

// How long an installer may take before a start still running another version calls it failed.
inline constexpr std::uint64_t kInstallerSeconds = 179;

// Settles `pending` of `updates.json` in the data folder: "installed" when `to` is the running
// version; "failed" (with `lastError`) when more than 179 s passed since `at` (a missing `at`, a
// number or a text that is not digits counts as 0; a future one as now); otherwise it logs
// "update still installing; not settled yet" and writes nothing. A settled record's package
// `file` is deleted only when it lies in the data folder's `updates`. No pending record: nothing
// is logged or written.
void settle_pending_update(const std::filesystem::path& data_dir, std::string_view running,
                           std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace nuvex::app::update
