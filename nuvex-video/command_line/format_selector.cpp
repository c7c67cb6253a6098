/*
 * Builds the tool's format expression, where slashes separate alternatives tried from left to
 * right and a plus joins a video and an audio stream.
 */
#include "nuvex-video/command_line/format_selector.hpp"

namespace nuvex::video::command_line {

std::string format_selector(const records::Choice& choice) {
  if (choice.kind == records::ChoiceKind::audio) {
    if (choice.audio_format_id) return *choice.audio_format_id + "/ba/b";
    if (choice.format_id) return *choice.format_id + "/ba/b";
    return "ba/b";
  }
  const std::string height = choice.height ? "[height<=" + std::to_string(*choice.height) + "]" : std::string();
  // The last "/b" has no height limit, so a video without a format under the height still has a
  // match.
  const std::string fallback = "bv*" + height + "+ba/b" + height + "/b";
  if (choice.video_format_id && choice.audio_format_id)
    return *choice.video_format_id + "+" + *choice.audio_format_id + "/" + fallback;
  if (choice.video_format_id) return *choice.video_format_id + "/" + fallback;
  if (choice.format_id) return *choice.format_id + "/" + fallback;
  return fallback;
}

}  // namespace nuvex::video::command_line
