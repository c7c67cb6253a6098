/*
 * Decides from the saved record and the disk whether a download can continue, turning the first
 * failed check into an error through one helper. Media states need only their work folder; for
 * resumable files the segment list is checked before the part file is measured.
 */
#include "nuvex-engine/core/job/resume_check.hpp"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace nuvex::engine::core {

namespace {

std::unexpected<records::EngineError> refuse(std::string message) {
  return std::unexpected(records::EngineError::invalid_resume_state(std::move(message)));
}

// The segments of a resumable file, sorted by start, must tile [0, total).
std::expected<void, records::EngineError> check_segments(const records::ResumeState& state) {
  // The size must exist here because the final comparison reads it unconditionally.
  if (!state.total_size) return refuse("resumable state without a size");
  std::vector<records::SegmentState> sorted = state.segments;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const records::SegmentState& a, const records::SegmentState& b) { return a.start < b.start; });
  // With a size of 250, segments [0, 100) and [100, 250) move this from 0 to 100 to 250; a second
  // start of 120 or 80 fails as a gap or an overlap. An empty list passes only for size 0.
  std::uint64_t expected = 0;
  for (const records::SegmentState& s : sorted) {
    if (s.start != expected) return refuse("segments do not partition the file");
    if (s.pos < s.start || s.end < s.pos) return refuse("segment position out of range");
    expected = s.end;
  }
  if (expected != *state.total_size) return refuse("segments do not cover the whole file");
  return {};
}

std::expected<void, records::EngineError> check_part_file(const records::ResumeState& state) {
  struct ::stat info {};
  if (::stat(state.part_path.c_str(), &info) != 0) {
    return refuse(state.part_path.string() + ": " + std::generic_category().message(errno));
  }
  const auto length = static_cast<std::uint64_t>(info.st_size);
  // Without the resumable flag or a known size, any length passes.
  if (state.resumable && state.total_size && length != *state.total_size) {
    return refuse("part file has " + std::to_string(length) + " bytes, expected " + std::to_string(*state.total_size));
  }
  return {};
}

}  // namespace

std::expected<void, records::EngineError> validate_resume_state(const records::ResumeState& state) {
  if (state.version >= 2) return refuse("state was written by a newer version");
  if (state.kind == records::ResumeKind::Media) {
    if (!state.media) return refuse("media state missing");
    std::error_code ec;
    // This overload returns false on an error, so a folder that cannot be queried also counts as
    // missing.
    if (!std::filesystem::is_directory(state.media->work_dir, ec)) {
      return refuse(state.media->work_dir.string() + " is missing");
    }
    return {};
  }
  if (state.resumable) {
    if (auto segments = check_segments(state); !segments) return segments;
  }
  return check_part_file(state);
}

}  // namespace nuvex::engine::core
