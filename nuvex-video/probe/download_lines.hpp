#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-video/progress/section_progress.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"

namespace nuvex::video::probe {

// What one download run of the video tool has read from its output lines so far: the file it
// reported last, its last error and the last lines that meant nothing, and the time section's
// tracker when the run cuts one.
class DownloadLines {
 public:
  // How many lines that meant nothing are kept for the error message.
  static constexpr std::size_t kRecentLines = 20;

  // `section_length`: the length in seconds of the section the run cuts, none for the whole video.
  explicit DownloadLines(std::optional<double> section_length);

  // One line: with a section, ffmpeg's key=value report lines go to its tracker only; every other
  // line is the tool's own. The record to send, when the line gives one. A warning is logged at
  // debug level.
  std::optional<progress::YtdlpProgress> handle(std::string_view line, progress::SectionProgress::time_point now);

  // The last path of a file marker.
  const std::optional<std::string>& output_path() const { return output_path_; }
  // The message of a failed run: the last error, else the last line that meant nothing and was
  // not blank, else "unknown error".
  std::string failure_message() const;

 private:
  std::optional<progress::SectionProgress> section_;
  std::optional<std::string> output_path_;
  std::optional<std::string> last_error_;  // only the last one ever becomes the message
  std::deque<std::string> recent_;
};

}  // namespace nuvex::video::probe
