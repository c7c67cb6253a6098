#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"

namespace nuvex::app::account {

class AccountState;

// A reply's JSON value (null for an empty or non-JSON success), or the error text for the pages.
using ServiceResult = std::expected<json::Value, std::string>;

// The prefix of every failure to reach the service; the refresh keeps the session on it.
inline constexpr std::string_view kCouldNotReach = "Couldn't reach Vandu accounts: ";

// A failed request: the reply's status (none when no reply came) and the error text.
struct ServiceFailure {
  std::optional<std::uint16_t> status;
  std::string text;
};

// `post_json` with the status of a refused request kept, for callers that act on it.
std::expected<json::Value, ServiceFailure> post_json_with_status(const AccountState& account, std::string_view path,
                                                                 const json::Value& body,
                                                                 const std::optional<std::string>& bearer);

// POST of `body` (compact) to the endpoint + `path` ("/auth/v1/..."), with the API key and, when
// given, the Bearer token. A request that got no reply fails with "Couldn't reach Vandu
// accounts: " and the client's description.
ServiceResult post_json(const AccountState& account, std::string_view path, const json::Value& body,
                        const std::optional<std::string>& bearer = std::nullopt);

// A table request to the endpoint + "/rest/v1/" + `path` with a fresh access token; "Signed out"
// without one (nothing is sent). A request that got no reply fails with the client's
// description alone.
ServiceResult rest_request(AccountState& account, std::string_view method, std::string_view path,
                           const std::optional<json::Value>& body = std::nullopt);

// The service's own message in an error reply (`error_description`, `msg`, `message`, `error`:
// the first that is a text), else "Request failed (STATUS)".
std::string parse_service_error(std::string_view body, std::uint16_t status);

// Installs the session of an authentication reply with `set_session`; "No session returned" or
// "No user returned" leave the held session as it was.
std::expected<void, std::string> parse_auth_session(AccountState& account, const json::Value& reply);

}  // namespace nuvex::app::account
