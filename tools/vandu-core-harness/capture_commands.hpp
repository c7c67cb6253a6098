#pragma once

#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// The capture flow's commands, each one Core operation, JSON arguments in the records' forms:
// add_stream JSON (StreamArgs), open_batch JSON ({"title", "pageUrl", "entries"}),
// batch_from_pattern P, get_batch ID, confirm_batch JSON (BatchDecision), cancel_batch ID,
// add_torrent JSON (TorrentAddition), open_video_url URL, get_video ID, confirm_video JSON, cancel_video ID,
// add_url URL [SOURCE], get_capture ID, reprobe_capture ID [USER [PASS]], confirm_capture JSON
// (CaptureDecision), confirm_silently ID, cancel_capture ID, add_copied_links URL..., and the
// archive peek: zip_contents ID (the capture's ZIP listing), extract_zip ID INDEX DIR (one entry
// saved into DIR; its path).
// Runs `words` and prints its reply when it is one of them; false otherwise.
bool run_capture_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events);

}  // namespace nuvex::tools::core_harness
