/*
 * Sorts the output lines of one download run into progress records, which are returned at once,
 * and state kept for the end: the output path, the last error and recent unrecognised lines. The
 * caller feeds handle line by line and asks failure_message once the run has failed.
 */
#include "nuvex-video/probe/download_lines.hpp"

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/progress/ytdlp_line.hpp"

namespace nuvex::video::probe {
namespace {
constexpr std::string_view kWarningLogTarget = "nuvex_video::probe";
}  // namespace

using progress::YtdlpEvent;

DownloadLines::DownloadLines(std::optional<double> section_length) {
  if (section_length) section_.emplace(*section_length);
}

std::optional<progress::YtdlpProgress> DownloadLines::handle(std::string_view line,
                                                             progress::SectionProgress::time_point now) {
  // The tracker's answer is final, so report lines never push useful text out of `recent_`.
  // Without a section they go on to the tool's parser.
  if (section_ && progress::is_key_value_line(line)) return section_->update(line, now);
  auto event = progress::parse_ytdlp_progress(line);
  if (!event) {
    if (text::trim(line).empty()) return std::nullopt;
    recent_.emplace_back(line);
    // The 21st line pushes out the oldest.
    if (recent_.size() > kRecentLines) recent_.pop_front();
    return std::nullopt;
  }
  if (auto* record = std::get_if<YtdlpEvent::Progress>(&event->value)) return std::move(record->record);
  if (auto* file = std::get_if<YtdlpEvent::OutputFile>(&event->value)) {
    output_path_ = std::move(file->path);
  } else if (auto* error = std::get_if<YtdlpEvent::Error>(&event->value)) {
    // A later error replaces the earlier one.
    last_error_ = std::move(error->message);
  } else if (const auto* warning = event->get_if<YtdlpEvent::Warning>()) {
    log::debug(kWarningLogTarget, "yt-dlp warning: " + warning->message);
  }
  return std::nullopt;
}

std::string DownloadLines::failure_message() const {
  if (last_error_) return *last_error_;
  if (!recent_.empty()) return recent_.back();
  return "unknown error";
}

}  // namespace nuvex::video::probe
