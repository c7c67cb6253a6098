/*
 * Answers every message with a bad_request error that quotes the message's type.
 */
#include "nuvex-core/endpoint/ipc_handler.hpp"

#include <string>

namespace nuvex::core::endpoint {

json::Value UnknownTypeHandler::handle(json::Value request) {
  std::string type;
  // {"type":"ping"} gives "unknown message type 'ping'"; a type that is a number leaves the quotes
  // empty.
  if (const json::Value* found = request.find("type"); found != nullptr && found->as_string() != nullptr) {
    type = *found->as_string();
  }
  json::Object error{{"code", json::Value(std::string("bad_request"))},
                     {"message", json::Value("unknown message type '" + type + "'")}};
  return json::Value(json::Object{{"error", json::Value(std::move(error))}, {"ok", json::Value(false)}});
}

}  // namespace nuvex::core::endpoint
