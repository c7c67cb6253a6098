#pragma once

#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-core/manager/jobs/section_piece.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-video/postprocess/planned_stream.hpp"

namespace nuvex::engine::core {
class Engine;
}

namespace nuvex::core::manager::jobs {

// The most read from a stream's start for its index (the first read is the index reader's own
// kFirstRead).
inline constexpr std::uint64_t kSectionIndexLimit = 4 * 1024 * 1024;

// The piece of every video, audio and muxed stream of `streams` (subtitles and thumbnails are not
// cut) for the section [start, start + length): each stream's start is read through the engine's
// shared HTTP client (the settings' proxy, `work_dir` as the requests' folder), 64 KiB first and
// more only as the index reader asks, never past 4 MiB. Any stream's failure ends the whole
// fetch: "stream URL: <why>", kEndsBeforeIndex, the index reader's text, an engine error's
// explanation, kPartNotInIndex, and kNoStreamToCut when no stream is left. `stop` ends a read.
std::expected<SectionPieces, std::string> fetch_stream_section(const engine::core::Engine& engine,
                                                               const settings::Settings& settings,
                                                               const std::filesystem::path& work_dir,
                                                               const std::vector<video::postprocess::PlannedStream>& streams,
                                                               double start, double length, std::stop_token stop = {});

}  // namespace nuvex::core::manager::jobs
