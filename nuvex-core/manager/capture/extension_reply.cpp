#include "nuvex-core/manager/capture/extension_reply.hpp"

#include <utility>

#include "nuvex-core/manager/core/bootstrap.hpp"

namespace nuvex::core::manager::capture {

json::Value error_reply(std::string_view code, std::string message) {
  json::Object error{{"code", json::Value(code)}, {"message", json::Value(std::move(message))}};
  return json::Value(json::Object{{"error", json::Value(std::move(error))}, {"ok", json::Value(false)}});
}

json::Value ok_reply(json::Object keys) {
  keys.insert_or_assign("ok", json::Value(true));
  return json::Value(std::move(keys));
}

json::Value accepted_reply(std::optional<std::string> id) {
  return ok_reply({{"accepted", json::Value(true)}, {"downloadId", id ? json::Value(std::move(*id)) : json::Value()}});
}

json::Value app_value() {
  return json::Value(json::Object{{"name", json::Value("Vandu")}, {"version", json::Value(core::kAppVersion)}});
}

}  // namespace nuvex::core::manager::capture
