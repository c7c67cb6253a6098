#pragma once

#include <string>
#include <vector>

namespace nuvex::core::zipdir {

// Why an extraction stopped: the user's message and the causes beneath it, outermost first.
struct ExtractError {
  std::string message;
  std::vector<std::string> causes;

  // "message: cause: cause".
  std::string chain() const {
    std::string text = message;
    for (const std::string& cause : causes) text += ": " + cause;
    return text;
  }
};

}  // namespace nuvex::core::zipdir
