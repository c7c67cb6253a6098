/*
 * Decides what each request is answered, without touching the connection: functions take the
 * method, target, headers or body and return a Route, a Reply or a MessageCall. The session calls
 * route_for first, then content_type_fault before the body is read, read_message once it is in,
 * and message_reply after the handler. Faults come back as finished replies, so the caller only
 * has to send them.
 */
#include "nuvex-core/endpoint/routes.hpp"

#include <algorithm>
#include <cctype>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/text/http_token.hpp"
#include "nuvex-core/endpoint/bearer_token.hpp"

namespace nuvex::core::endpoint {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kJsonType = "application/json";
constexpr std::string_view kPlainType = "text/plain; charset=utf-8";

// Without a '?', find gives npos and substr keeps the whole target; "/v1/health?x=1" becomes
// "/v1/health".
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // above 127 have where char is signed.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Parameters are cut off, blanks trimmed and case folded before comparing:
// "Application/Problem+JSON; charset=utf-8" becomes "application/problem+json" and passes. A blank
// or second slash inside the subtype is refused, and the length test rules out a bare "+json".
bool is_json_media_type(std::string_view value) {
  const std::string essence = lower(nuvex::text::trim_http_blanks(value.substr(0, value.find(';'))));
  const auto slash = essence.find('/');
  if (slash == std::string::npos) return false;
  const std::string_view type = std::string_view(essence).substr(0, slash);
  const std::string_view subtype = std::string_view(essence).substr(slash + 1);
  if (type != "application" || subtype.find_first_of(" \t/") != std::string_view::npos) return false;
  return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

Reply json_reply(http::status status, const json::Value& value) {
  return Reply{.status = status, .content_type = std::string(kJsonType), .body = json::to_text(value), .allow = {}};
}

Reply plain_reply(http::status status, std::string text) {
  return Reply{.status = status, .content_type = std::string(kPlainType), .body = std::move(text), .allow = {}};
}

}  // namespace

Route route_for(http::verb method, std::string_view target) {
  const std::string_view path = path_of(target);
  if (path == kHealthPath) {
    return method == http::verb::get || method == http::verb::head ? Route::health : Route::method_not_allowed;
  }
  if (path == kMessagePath) return method == http::verb::post ? Route::message : Route::method_not_allowed;
  return Route::not_found;
}

Reply not_found_reply() { return Reply{.status = http::status::not_found, .content_type = {}, .body = {}, .allow = {}}; }

// Meant for a target that route_for has matched to a known path: anything other than the health
// path is taken to be the message path.
Reply method_not_allowed_reply(std::string_view target) {
  const bool health = path_of(target) == kHealthPath;
  return Reply{.status = http::status::method_not_allowed, .content_type = {}, .body = {},
               .allow = health ? "GET, HEAD" : "POST"};
}

Reply health_reply(const IpcState& state, const http::fields& headers) {
  json::Object body{{"app", json::Value("nuvex")}, {"ok", json::Value(true)}};
  // A missing or wrong token is no error here; the caller still gets 200, just without the
  // version.
  if (check_bearer_token(state, headers)) body.emplace("version", json::Value(state.version));
  return json_reply(http::status::ok, json::Value(std::move(body)));
}

std::optional<Reply> content_type_fault(const http::fields& headers) {
  const std::optional<std::string> type = header_text(headers, "Content-Type");
  // A request without the header is refused just like one with another type.
  if (type && is_json_media_type(*type)) return std::nullopt;
  return plain_reply(http::status::unsupported_media_type, "Expected request with `Content-Type: application/json`");
}

Reply body_too_long_reply() {
  return plain_reply(http::status::payload_too_large, "Failed to buffer the request body: length limit exceeded");
}

Reply body_failed_reply(std::string_view cause) {
  return plain_reply(http::status::bad_request, "Failed to buffer the request body: " + std::string(cause));
}

std::expected<MessageCall, Reply> read_message(const IpcState& state, const http::fields& headers,
                                               std::string_view body) {
  // The parse comes before the token check, so malformed JSON gets 400 even from a caller without
  // a token.
  auto value = json::parse(body, {.max_bytes = kMaxMessageBytes});
  if (!value) {
    return std::unexpected(
        plain_reply(http::status::bad_request, "Failed to parse the request body as JSON: " + value.error().message()));
  }
  if (!check_bearer_token(state, headers)) {
    return std::unexpected(json_reply(http::status::unauthorized,
                                      json::Value(json::Object{{"error", json::Value("unauthorized")},
                                                               {"ok", json::Value(false)}})));
  }
  MessageCall call{.request = std::move(*value), .id = std::nullopt};
  // Copied, because the request is moved into the handler while the id is still needed for the
  // reply.
  if (const json::Value* id = call.request.find("id")) call.id = *id;
  return call;
}

Reply message_reply(json::Value reply, const std::optional<json::Value>& id) {
  // as_object points into reply, so the insertion changes the value sent below. With request id 7,
  // {"ok":true} gains "id":7; a reply with its own id keeps it, and an array goes out unchanged.
  if (json::Object* object = reply.as_object(); object != nullptr && id && !object->contains("id")) {
    object->emplace("id", *id);
  }
  return json_reply(http::status::ok, reply);
}

Reply handler_failed_reply(std::string_view cause) {
  return plain_reply(http::status::internal_server_error, "The message handler failed: " + std::string(cause));
}

}  // namespace nuvex::core::endpoint
