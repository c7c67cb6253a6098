#include "nuvex-video/probe/probe_answer.hpp"

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/command_line/error_lines.hpp"

namespace nuvex::video::probe {

std::string_view probe_answer(std::string_view output) {
  for (const std::string_view line : command_line::TextLines(output)) {
    if (text::trim_start(line).starts_with('{')) return line;
  }
  return output;
}

}  // namespace nuvex::video::probe
