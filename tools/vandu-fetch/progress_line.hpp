#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/core/job/job_snapshot.hpp"

// The lines vandu-fetch prints while a download runs.
namespace nuvex::tools::fetch {

// "1.5 MiB": bytes in binary units, one digit after the point.
std::string human_bytes(double bytes);

// "0:42", "1:02:03".
std::string clock_text(std::chrono::nanoseconds span);

// "12.0 MiB / 100.0 MiB (12.0%) 2.0 MiB/s, 0:44 left, 3 of 8 connections"; an unknown size shows
// the bytes and the speed without a share ("12.0 MiB, 2.0 MiB/s, 1 of 1 connections"), and the
// time left is left out while the engine has no estimate.
std::string progress_line(const engine::core::JobSnapshot& snapshot);

// "paused at 40.2% (411.6 MiB of 1.0 GiB); resume with: vandu-fetch --resume-state /tmp/s.json"
// (the saved state keeps the address, the folder and the connection count).
std::string pause_line(const std::optional<engine::core::JobSnapshot>& snapshot, const std::string& state_file);

}  // namespace nuvex::tools::fetch
