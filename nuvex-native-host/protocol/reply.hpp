#pragma once

#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-native-host/protocol/error_code.hpp"

// The shapes of the replies the host writes to the browser.
namespace nuvex::native_host::protocol {

// {"error": {"code", "message"}, "id": id, "ok": false}; the id is copied unchanged, null included.
json::Value error_reply(const json::Value& id, ErrorCode code, std::string_view message);

// The application's answer with "id" set to the request's id when it is an object (added or
// replaced; every other member is the application's), else {"data": answer, "id": id, "ok": true}.
json::Value shape_reply(const json::Value& id, json::Value answer);

// The reply's text: compact, the members of every object in ascending byte order of their keys.
std::string encode_reply(const json::Value& reply);

}  // namespace nuvex::native_host::protocol
