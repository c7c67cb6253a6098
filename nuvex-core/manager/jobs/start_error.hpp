#pragma once

#include <optional>
#include <string>

namespace nuvex::core::manager::jobs {

// Why an item's job could not be started: a message with an optional cause ("create /x" caused
// by "Permission denied"). Shown with its whole chain.
struct StartError {
  std::string message;
  std::optional<std::string> cause;

  // "message: cause", or the message alone.
  std::string chain() const { return cause ? message + ": " + *cause : message; }
  bool operator==(const StartError&) const = default;
};

}  // namespace nuvex::core::manager::jobs
