#pragma once

#include <expected>
#include <string>

#include "nuvex-base/json/value.hpp"

// The checks every request from the browser must pass before anything acts on it.
namespace nuvex::native_host::protocol {

// A request's id (a JSON string or number, copied into the reply unchanged) and its type.
struct Request {
  json::Value id;
  std::string type;
};

// A refused request: the id to put in the reply (null when none could be taken) and the message
// of its "bad_request" reply.
struct RequestFault {
  json::Value id;
  std::string message;
};

// In order: the value must be an object; "id" must be present and a string or a number; "type"
// must be a non-empty string, taken exactly as it is.
std::expected<Request, RequestFault> validate_request(const json::Value& message);

}  // namespace nuvex::native_host::protocol
