#pragma once

#include <memory>
#include <string>

#include "nuvex-core/endpoint/ipc_handler.hpp"

namespace nuvex::core::endpoint {

// What both routes share, fixed for the endpoint's life: the bearer token (never logged), the
// version the health route shows to a caller with the token, and the message handler.
struct IpcState {
  std::string token;
  std::string version;
  std::shared_ptr<IpcHandler> handler;
};

}  // namespace nuvex::core::endpoint
