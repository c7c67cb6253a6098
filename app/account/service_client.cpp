/*
 * Builds requests to the account service, sends them and turns the replies into JSON values or
 * error text. Both public request paths run through the same steps: service_request adds the API
 * key, exchange reads the whole body, and read_reply judges the status. They differ in the token:
 * post_json takes one from its caller, while rest_request obtains a fresh one itself. The refresh
 * uses post_json_with_status, because it must know which status refused it.
 */
#include "app/account/service_client.hpp"

#include "app/account/account_state.hpp"
#include "app/account/token_refresh.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"

namespace nuvex::app::account {
namespace {

using engine::http::HttpRequest;

// A reply as the client reads it: the status and the whole body (empty when unreadable).
struct WholeReply {
  std::uint16_t status = 0;
  std::string body;
};

// Fails only when sending gives no response. Once a status has arrived the result is a reply, even
// if its body then breaks off.
std::expected<WholeReply, std::string> exchange(const AccountState& account, HttpRequest request) {
  auto response = account.http().send(std::move(request));
  if (!response) return std::unexpected(engine::http::error_chain_text(response.error()));
  WholeReply reply{response->status(), {}};
  for (;;) {
    auto chunk = response->next_chunk();
    if (!chunk) {
      // Drops the chunks already joined too, so half a document is not parsed. A 200 cut off
      // midway thus reads as a success with a null value.
      reply.body.clear();  // an unreadable body counts as empty
      break;
    }
    // A chunk result that holds no chunk marks the regular end of the body, unlike the failure
    // above.
    if (!*chunk) break;
    reply.body += **chunk;
  }
  return reply;
}

// Any 2xx is a success: 204 with no body gives null, and so does 200 with a page that is not JSON.
// Callers therefore have to check the shape of the value, as sign_up does. Redirect statuses such
// as 302 count as failures.
std::expected<json::Value, ServiceFailure> read_reply(const WholeReply& reply) {
  if (reply.status < 200 || reply.status > 299) {
    return std::unexpected(ServiceFailure{reply.status, parse_service_error(reply.body, reply.status)});
  }
  if (reply.body.empty()) return json::Value();
  auto parsed = json::parse(reply.body);
  return parsed ? std::move(*parsed) : json::Value();
}

HttpRequest service_request(const AccountState& account, std::string method, std::string url) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers.append("apikey", account.service().api_key);
  return request;
}

}  // namespace

std::expected<json::Value, ServiceFailure> post_json_with_status(const AccountState& account, std::string_view path,
                                                                 const json::Value& body,
                                                                 const std::optional<std::string>& bearer) {
  HttpRequest request = service_request(account, "POST", account.service().endpoint + std::string(path));
  request.headers.append("Content-Type", "application/json");
  if (bearer) request.headers.append("Authorization", "Bearer " + *bearer);
  request.body = json::to_text(body);
  auto reply = exchange(account, std::move(request));
  // The missing status tells "no reply" from "refused"; refresh_access_token keeps the session in
  // the first case and may drop it in the second.
  if (!reply) return std::unexpected(ServiceFailure{std::nullopt, std::string(kCouldNotReach) + reply.error()});
  return read_reply(*reply);
}

ServiceResult post_json(const AccountState& account, std::string_view path, const json::Value& body,
                        const std::optional<std::string>& bearer) {
  auto result = post_json_with_status(account, path, body, bearer);
  if (!result) return std::unexpected(std::move(result.error().text));
  return std::move(*result);
}

ServiceResult rest_request(AccountState& account, std::string_view method, std::string_view path,
                           const std::optional<json::Value>& body) {
  // Comes first because it may itself send a request and install a new session; without a token
  // the table request is not built at all.
  auto token = refresh_access_token(account);
  if (!token) return std::unexpected(std::string("Signed out"));
  HttpRequest request =
      service_request(account, std::string(method), account.service().endpoint + "/rest/v1/" + std::string(path));
  request.headers.append("Authorization", "Bearer " + *token);
  request.headers.append("Content-Type", "application/json");
  // Asks the service to merge a row that already exists instead of rejecting it, and to leave the
  // rows out of the reply, so an empty body, read as null, is the normal success.
  request.headers.append("Prefer", "resolution=merge-duplicates,return=minimal");
  if (body) request.body = json::to_text(*body);
  auto reply = exchange(account, std::move(request));
  if (!reply) return std::unexpected(reply.error());
  auto result = read_reply(*reply);
  if (!result) return std::unexpected(std::move(result.error().text));
  return std::move(*result);
}

std::string parse_service_error(std::string_view body, std::uint16_t status) {
  if (auto parsed = json::parse(body); parsed && parsed->is_object()) {
    // The order puts the most descriptive key first: {"error": "invalid_grant",
    // "error_description": "Wrong password"} gives "Wrong password". A key whose value is not text
    // is passed over, so {"msg": 5, "error": "denied"} gives "denied".
    for (std::string_view key : {"error_description", "msg", "message", "error"}) {
      const json::Value* value = parsed->find(key);
      if (value != nullptr && value->is_string()) return *value->as_string();
    }
  }
  // Reached for bodies that are empty, not JSON or without a usable key: a proxy's HTML page with
  // 502 becomes "Request failed (502)".
  return "Request failed (" + std::to_string(status) + ")";
}

}  // namespace nuvex::app::account
