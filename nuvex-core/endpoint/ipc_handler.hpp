#pragma once

#include "nuvex-base/json/value.hpp"

namespace nuvex::core::endpoint {

// What answers the browser extension's messages behind the endpoint: one JSON value in, the
// reply value out. The endpoint calls it on a thread of its own per message, never on the
// server's thread, so a slow answer holds up only its own request; calls may run concurrently.
// It always gives a reply (faults are replies too).
class IpcHandler {
 public:
  virtual ~IpcHandler() = default;
  virtual json::Value handle(json::Value request) = 0;
};

// The handler until the extension's requests are served: every message gets the reply of an
// unknown type, {"error":{"code":"bad_request","message":"unknown message type '<type>'"},
// "ok":false}, where the type is the request's "type" string (empty when the request is not an
// object or has no such string).
class UnknownTypeHandler final : public IpcHandler {
 public:
  json::Value handle(json::Value request) override;
};

}  // namespace nuvex::core::endpoint
