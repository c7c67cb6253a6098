#pragma once

#include <string>

namespace nuvex::testing::launchers {

// Why a real server could not be started. Only `missing_binary` is a reason to skip a test.
struct LaunchError {
  enum class Kind { missing_binary, failed };
  Kind kind = Kind::failed;
  std::string message;

  static LaunchError missing(std::string name) {
    return {Kind::missing_binary, name + " is not installed (scripts/setup installs it)"};
  }
  static LaunchError failure(std::string message) { return {Kind::failed, std::move(message)}; }
};

}  // namespace nuvex::testing::launchers
