#pragma once

#include <optional>
#include <string>

namespace nuvex::core::manager::core {

// The failure of a Core operation: the message the user is shown ("invalid settings") and, where
// one is known, the cause beneath it, kept for the log and the harness.
struct CoreError {
  std::string message;
  std::optional<std::string> cause;

  // The message alone, or "message: cause".
  std::string chain() const { return cause ? message + ": " + *cause : message; }
};

}  // namespace nuvex::core::manager::core
