/*
 * Picks one line of the tool's error output in up to two passes, first over the error lines and
 * then over all lines; later matches overwrite earlier ones.
 */
#include "nuvex-video/command_line/ytdlp_error_message.hpp"

#include <optional>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/command_line/error_lines.hpp"

namespace nuvex::video::command_line {

std::string ytdlp_error_message(std::string_view error_output) {
  std::optional<std::string_view> last_error;
  for (const std::string_view line : error_lines(error_output)) last_error = line;
  if (last_error) {
    // "ERROR:ERROR: gone " gives "gone", and a line holding just the prefix gives an empty text,
    // not the fallback.
    std::string_view message = *last_error;
    while (message.starts_with("ERROR:")) message.remove_prefix(6);
    return std::string(text::trim(message));
  }
  std::optional<std::string_view> last_filled;
  for (const std::string_view line : TextLines(error_output)) {
    if (!text::trim(line).empty()) last_filled = line;
  }
  if (last_filled) return std::string(*last_filled);
  return "unknown error";
}

}  // namespace nuvex::video::command_line
