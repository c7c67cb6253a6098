#include "nuvex-native-host/protocol/reply.hpp"

#include "nuvex-base/json/text_writer.hpp"

namespace nuvex::native_host::protocol {

json::Value error_reply(const json::Value& id, ErrorCode code, std::string_view message) {
  json::Object error{{"code", json::Value(code_text(code))}, {"message", json::Value(message)}};
  return json::Object{{"error", std::move(error)}, {"id", id}, {"ok", false}};
}

json::Value shape_reply(const json::Value& id, json::Value answer) {
  if (json::Object* object = answer.as_object()) {
    (*object)["id"] = id;
    return answer;
  }
  return json::Object{{"data", std::move(answer)}, {"id", id}, {"ok", true}};
}

// Objects keep their keys in byte order, so the compact writer already gives the sorted form.
std::string encode_reply(const json::Value& reply) { return json::to_text(reply); }

}  // namespace nuvex::native_host::protocol
