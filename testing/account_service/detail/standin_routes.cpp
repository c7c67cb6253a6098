/*
 * Routes each request to the sign-in grants, account calls or tables and builds the raw reply from
 * ServiceData. answer_request checks the key, serves a scripted answer if one is queued, then
 * parses the body and dispatches by path, method and grant type. Sessions come from new_session,
 * which records the access and refresh tokens that token_user and the refresh grant later look up.
 * The caller holds the data lock throughout; a held refresh alone gives it up while it waits.
 */
#include <chrono>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/random_id.hpp"
#include "testing/account_service/detail/standin_state.hpp"

namespace nuvex::testing::account_service::detail {

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Returns an empty string for an unknown or expired token. Expiry is inclusive: a token issued at
// second 100 with a lifetime of 5 works through 104 and is refused at 105, and a lifetime of 0 is
// expired from the start.
std::string token_user(const ServiceData& data, std::string_view token) {
  const auto found = data.access_tokens.find(std::string(token));
  if (found == data.access_tokens.end() || found->second.expires_at <= now_seconds()) return {};
  return found->second.user_id;
}

namespace {

RawReply json_reply(int status, const json::Value& body) { return RawReply{status, "application/json", json::to_text(body)}; }

RawReply error_reply(int status, std::string_view key, std::string_view text) {
  return json_reply(status, json::Object{{std::string(key), json::Value(text)}});
}

std::string_view query_of(std::string_view target) {
  const auto q = target.find('?');
  return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
}

// The value of `name` in the query, as sent.
std::optional<std::string> query_param(std::string_view target, std::string_view name) {
  std::string_view query = query_of(target);
  while (!query.empty()) {
    const auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

// A missing field and one that is not a string both read as empty, so callers do not report them
// separately.
std::string text_field(const json::Value& body, std::string_view key) {
  const json::Value* v = body.find(key);
  return v != nullptr && v->is_string() ? *v->as_string() : std::string();
}

json::Value user_object(const StandInUser& user) {
  return json::Object{{"id", user.id}, {"aud", "authenticated"}, {"email", user.email}, {"user_metadata", user.metadata}};
}

// The user of a valid, unexpired Bearer token; none otherwise.
const StandInUser* bearer_user(const ServiceData& data, const ServiceRequest& request) {
  const auto auth = request.header("authorization");
  if (!auth || !auth->starts_with("Bearer ")) return nullptr;
  const std::string user_id = token_user(data, auth->substr(7));
  if (user_id.empty()) return nullptr;
  const auto user = data.users.find(user_id);
  return user == data.users.end() ? nullptr : &user->second;
}

RawReply password_grant(ServiceData& data, const json::Value& body) {
  const std::string email = text_field(body, "email");
  for (const auto& [id, user] : data.users) {
    if (user.email == email && user.password == text_field(body, "password")) return json_reply(200, new_session(data, id));
  }
  return json_reply(400, json::Object{{"error", "invalid_grant"}, {"error_description", "Invalid login credentials"}});
}

// The canned answers return before the token lookup, so they neither check nor spend the client's
// refresh token. `session` and a released `held` go on to the lookup below the switch.
RawReply refresh_grant(ServiceData& data, std::unique_lock<std::mutex>& lock, const json::Value& body) {
  switch (data.refresh) {
    case RefreshAnswer::refused:
      return json_reply(400, json::Object{{"error", "invalid_grant"},
                                          {"error_description", "Invalid Refresh Token: Already Used"}});
    case RefreshAnswer::outage_page:
      return RawReply{503, "text/html", "<html><body><h1>503 Service Unavailable</h1></body></html>"};
    case RefreshAnswer::not_json: return RawReply{200, "text/plain", "upstream says hello"};
    case RefreshAnswer::no_user: {
      // These two tokens are not recorded in ServiceData, so using them later is refused like any
      // unknown token.
      json::Value reply = json::Object{{"access_token", "at-no-user"}, {"refresh_token", "rt-no-user"},
                                       {"expires_in", 3600}, {"user", nullptr}};
      return json_reply(200, reply);
    }
    case RefreshAnswer::held: {
      // Counted before the notify so that a thread waiting for held refreshes sees the new number
      // when it wakes.
      ++data.held;
      data.changed.notify_all();
      // Remembering the round lets one change free the requests already waiting: those that noted
      // round 4 go on when it becomes 5, while one arriving afterwards notes 5 and waits for the
      // next change. The wait releases the lock so that other requests can run, and `stopping`
      // ends it at shutdown.
      const std::uint64_t round = data.release_round;
      data.changed.wait(lock, [&] { return data.release_round != round || data.stopping; });
      --data.held;
      break;
    }
    case RefreshAnswer::session: break;
  }
  // Looked up after any wait, so the answer reflects the tokens known at release and not those at
  // arrival.
  const auto token = data.refresh_tokens.find(text_field(body, "refresh_token"));
  if (token == data.refresh_tokens.end()) {
    return json_reply(400, json::Object{{"error", "invalid_grant"},
                                        {"error_description", "Invalid Refresh Token: Refresh Token Not Found"}});
  }
  // Copied because the erase destroys the string that `token` refers to.
  const std::string user_id = token->second;
  data.refresh_tokens.erase(token);  // a refresh token is spent once
  return json_reply(200, new_session(data, user_id));
}

RawReply signup(ServiceData& data, const json::Value& body) {
  const std::string email = text_field(body, "email");
  for (const auto& [id, user] : data.users) {
    if (user.email == email) return error_reply(422, "msg", "User already registered");
  }
  StandInUser user{platform::new_uuid(), email, text_field(body, "password"), json::Object{}};
  const std::string id = user.id;
  // The user is stored in both cases; with `confirm_signups` on, the reply is the bare user object
  // and no tokens are issued.
  data.users.emplace(id, user);
  if (data.confirm_signups) {
    json::Value pending = user_object(user);
    pending.as_object()->emplace("confirmation_sent_at", "2026-01-01T00:00:00Z");
    return json_reply(200, pending);
  }
  return json_reply(200, new_session(data, id));
}

RawReply logout(ServiceData& data, const ServiceRequest& request) {
  const StandInUser* user = bearer_user(data, request);
  if (user == nullptr) return error_reply(401, "msg", "invalid JWT");
  const auto auth = request.header("authorization");
  // bearer_user has already established that the header exists and begins with the 7-character
  // prefix, so it can be dereferenced and cut here.
  data.access_tokens.erase(auth->substr(7));
  return RawReply{204, "", ""};
}

// The rows of a table write: a JSON array of objects.
std::optional<json::Array> written_rows(const json::Value& body) {
  const json::Array* rows = body.as_array();
  if (rows == nullptr) return std::nullopt;
  for (const json::Value& row : *rows) {
    if (!row.is_object()) return std::nullopt;
  }
  return *rows;
}

RawReply tables(ServiceData& data, const ServiceRequest& request, const json::Value& body) {
  const StandInUser* user = bearer_user(data, request);
  if (user == nullptr) return error_reply(401, "message", "JWT expired");
  // answer_request comes here just for paths with this prefix, so the cut stays within the string.
  const std::string table = request.path.substr(std::string_view("/rest/v1/").size());
  if (table == "vandu_pairings" && request.method == "GET") {
    const auto filter = query_param(request.target, "id");
    if (!filter || !filter->starts_with("eq.")) return error_reply(400, "message", "id filter missing");
    // The filter "eq.p1" selects id "p1". A row of another user is passed over like an unknown id,
    // so both give 200 with an empty array.
    const std::string id = filter->substr(3);
    json::Array rows;
    for (const PairingRow& row : data.pairings) {
      if (row.id != id || row.user_id != user->id) continue;
      json::Object out{{"android_device_id", row.android_device_id}};
      // The key is left out when the row has none, which a client can tell apart from a
      // `revoked_at` of null.
      if (row.revoked_at) out.emplace("revoked_at", *row.revoked_at);
      rows.emplace_back(std::move(out));
    }
    return json_reply(200, rows);
  }
  if (table == "vandu_pairings" && request.method == "POST") {
    auto rows = written_rows(body);
    if (!rows) return error_reply(400, "message", "expected an array of rows");
    for (const json::Value& row : *rows) {
      const json::Value* id = row.find("id");
      const json::Value* phone = row.find("android_device_id");
      if (id == nullptr || id->as_string() == nullptr || phone == nullptr) {
        return error_reply(400, "message", "a pairing row needs id and android_device_id");
      }
      // The owner is taken from the token, not from the row. Rows are appended without looking for
      // an equal id, so a repeated id gives several rows in a later read.
      data.pairings.push_back(PairingRow{*id->as_string(), user->id, *phone, std::nullopt});
    }
    return RawReply{201, "", ""};
  }
  if (request.method != "POST" || (table != "vandu_devices" && table != "vandu_relay_sessions")) {
    return error_reply(404, "message", "relation \"" + table + "\" does not exist");
  }
  auto rows = written_rows(body);
  if (!rows) return error_reply(400, "message", "expected an array of rows");
  for (json::Value& row : *rows) {
    if (table == "vandu_relay_sessions") {
      data.relay_sessions.push_back(std::move(row));
      continue;
    }
    const json::Value* id = row.find("id");
    // The match is on user and id together, so the same id under two users makes two rows. A match
    // is replaced whole, not merged field by field, and a row without an id is always appended.
    // `id` points into `row`, so the row is moved after the search.
    auto same = std::find_if(data.devices.begin(), data.devices.end(), [&](const auto& stored) {
      return stored.first == user->id && id != nullptr && stored.second.find("id") != nullptr &&
             *stored.second.find("id") == *id;
    });
    if (same != data.devices.end()) {
      same->second = std::move(row);
    } else {
      data.devices.emplace_back(user->id, std::move(row));
    }
  }
  return RawReply{201, "", ""};
}

}  // namespace

json::Value new_session(ServiceData& data, const std::string& user_id) {
  const auto user = data.users.find(user_id);
  // The counter makes tokens tell their order of issue, "at-1-..." before "at-2-...", and the UUID
  // makes them unpredictable.
  const std::string n = std::to_string(++data.counter);
  const std::string access = "at-" + n + "-" + platform::new_uuid();
  const std::string refresh = "rt-" + n + "-" + platform::new_uuid();
  const std::int64_t expires_at = now_seconds() + data.lifetime.count();
  data.access_tokens[access] = {user_id, expires_at};
  data.refresh_tokens[refresh] = user_id;
  // `expires_in` is the lifetime and `expires_at` the absolute second that token_user compares:
  // issued at 1000 for 3600 seconds, they are 3600 and 4600. An unknown user id still yields
  // tokens, with `user` null.
  return json::Object{{"access_token", access},
                      {"token_type", "bearer"},
                      {"expires_in", data.lifetime.count()},
                      {"expires_at", expires_at},
                      {"refresh_token", refresh},
                      {"user", user == data.users.end() ? json::Value() : user_object(user->second)}};
}

RawReply answer_request(ServiceData& data, std::unique_lock<std::mutex>& lock, const ServiceRequest& request) {
  // The browser comes without the key, as it does to the real service.
  if (request.path == "/auth/v1/authorize" && request.method == "GET") return authorize(data, request);
  const auto key = request.header("apikey");
  if (!key || *key != data.api_key) {
    return error_reply(401, "message", "No API key found in request");
  }
  // Scripts come after the key check and before parsing, so a scripted request changes no tokens
  // or rows. They are queued by path without the query: all grant types of the token route share
  // one queue, served in order.
  if (auto script = data.scripted.find(request.path); script != data.scripted.end() && !script->second.empty()) {
    RawReply reply = std::move(script->second.front());
    script->second.pop_front();
    return reply;
  }
  const auto parsed = json::parse(request.body);
  // A body that does not parse becomes null and is not refused here; a table write then fails for
  // want of an array, while recover and logout do not look at it.
  const json::Value body = parsed ? *parsed : json::Value();
  // Tables are dispatched before the method check because pairings are also read with GET.
  if (request.path.starts_with("/rest/v1/")) return tables(data, request, body);
  if (request.method != "POST") return error_reply(405, "msg", "method not allowed");
  if (request.path == "/auth/v1/token") {
    const auto grant = query_param(request.target, "grant_type");
    if (grant == "password") return password_grant(data, body);
    if (grant == "refresh_token") return refresh_grant(data, lock, body);
    if (grant == "pkce") return pkce_grant(data, body);
    return json_reply(400, json::Object{{"error", "unsupported_grant_type"}, {"error_description", "unsupported grant"}});
  }
  if (request.path == "/auth/v1/signup") return signup(data, body);
  if (request.path == "/auth/v1/recover") return json_reply(200, json::Object{});
  if (request.path == "/auth/v1/logout") return logout(data, request);
  return error_reply(404, "msg", "not found");
}

}  // namespace nuvex::testing::account_service::detail
