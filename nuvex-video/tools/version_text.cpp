/*
 * Picks the version switch, extracts the version from the printed text and compares yt-dlp's date
 * with the oldest accepted one.
 */
#include "nuvex-video/tools/version_text.hpp"

#include <cstddef>
#include <vector>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::tools {
namespace {

// The result is a view into `output`, so it is valid only as long as that text.
std::optional<std::string_view> first_filled_line(std::string_view output) {
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    const std::string_view line = text::trim(output.substr(0, end));
    if (!line.empty()) return line;
    // Without this stop, npos + 1 would wrap to 0 and a blank last line would loop forever.
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the form only, not the calendar: "2025.99.99" passes. The caller passes exactly ten
// characters.
bool dated(std::string_view ten) {
  for (std::size_t i = 0; i < ten.size(); ++i) {
    const bool point = i == 4 || i == 7;
    if (point ? ten[i] != '.' : !is_digit(ten[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view version_argument(ToolKind kind) {
  return kind == ToolKind::ffmpeg || kind == ToolKind::ffprobe ? "-version" : "--version";
}

std::optional<std::string> parse_tool_version(std::string_view output, ToolKind kind) {
  const std::optional<std::string_view> line = first_filled_line(output);
  if (!line) return std::nullopt;
  if (kind == ToolKind::yt_dlp) return std::string(*line);
  const std::vector<std::string_view> words = text::split_at_white_space(*line);
  if (kind == ToolKind::deno) return words.size() < 2 ? std::nullopt : std::optional<std::string>(words[1]);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "version") continue;
    return i + 1 < words.size() ? std::optional<std::string>(words[i + 1]) : std::nullopt;
  }
  return std::string(*line);
}

bool ytdlp_version_ok(const std::optional<std::string>& version) {
  if (!version) return true;
  const std::string_view trimmed = text::trim(*version);
  if (trimmed.size() < kOldestYtdlp.size()) return true;
  const std::string_view date = trimmed.substr(0, kOldestYtdlp.size());
  // Fixed-width, zero-padded dates sort as text in date order: "2025.10.31" is refused, while
  // "2025.11.12.5" is cut to ten characters, equals the limit and passes.
  return !dated(date) || date >= kOldestYtdlp;
}

}  // namespace nuvex::video::tools
