#include "app/commands/command.hpp"

namespace nuvex::app::commands::detail {

std::string state_not_managed(std::string_view parameter, std::string_view command) {
  std::string text = "state not managed: `";
  text.append(parameter).append("` for command `").append(command).append("`");
  return text;
}

std::string not_available(std::string_view command) {
  std::string text(command);
  text.append(" is not available in this build");
  return text;
}

}  // namespace nuvex::app::commands::detail
