#pragma once

#include <utility>  // before Boost.Asio/Beast (1.74 misses it with GCC 12)

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/verb.hpp>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/endpoint/ipc_state.hpp"

// The endpoint's two routes as plain functions of a request's parts; the server feeds them.
namespace nuvex::core::endpoint {

inline constexpr std::string_view kHealthPath = "/v1/health";
inline constexpr std::string_view kMessagePath = "/v1/message";
// The largest message body read (2 MiB); a longer one is refused before it is parsed.
inline constexpr std::size_t kMaxMessageBytes = 2'097'152;

enum class Route { health, message, not_found, method_not_allowed };

// Which route serves the method on the target (the query, if any, is not part of the path):
// GET and HEAD on the health path, POST on the message path; another method on either path is
// `method_not_allowed`, any other path `not_found`.
Route route_for(boost::beast::http::verb method, std::string_view target);

// One answer: the status, its body and the body's type (empty: no Content-Type); `allow` names
// the methods of a 405.
struct Reply {
  boost::beast::http::status status = boost::beast::http::status::ok;
  std::string content_type;
  std::string body;
  std::string allow;
};

// 404 and 405, with empty bodies.
Reply not_found_reply();
Reply method_not_allowed_reply(std::string_view target);

// 200 {"app":"nuvex","ok":true}, and "version" for a caller with the token. Touches nothing else.
Reply health_reply(const IpcState& state, const boost::beast::http::fields& headers);

// 415 with its text unless "Content-Type" names JSON (application/json or application/*+json,
// parameters allowed, case ignored).
std::optional<Reply> content_type_fault(const boost::beast::http::fields& headers);

// 413 for a body over kMaxMessageBytes; 400 for one that did not arrive (`cause` says why).
Reply body_too_long_reply();
Reply body_failed_reply(std::string_view cause);

// A message ready for the handler: the request value and the copy of its "id", if it had one.
struct MessageCall {
  json::Value request;
  std::optional<json::Value> id;
};

// The checks after the body is in, in order: the JSON parse (400 with the parser's fault and its
// position), then the token (401 {"error":"unauthorized","ok":false}).
std::expected<MessageCall, Reply> read_message(const IpcState& state, const boost::beast::http::fields& headers,
                                               std::string_view body);

// 200 with the handler's reply, compact; an object reply without "id" gets the request's.
Reply message_reply(json::Value reply, const std::optional<json::Value>& id);

// 500 when the handler could not give a reply (it threw, or no thread could run it).
Reply handler_failed_reply(std::string_view cause);

}  // namespace nuvex::core::endpoint
