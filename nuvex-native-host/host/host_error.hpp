#pragma once

#include <string>

#include "nuvex-native-host/protocol/error_code.hpp"

namespace nuvex::native_host::host {

// Why a request got no answer from the application: a code of the host's table and its message.
struct HostError {
  protocol::ErrorCode code;
  std::string message;
  friend bool operator==(const HostError&, const HostError&) = default;
};

}  // namespace nuvex::native_host::host
