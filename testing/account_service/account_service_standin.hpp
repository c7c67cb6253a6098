#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/json/value.hpp"

namespace nuvex::testing::account_service {

// A user the stand-in knows.
struct StandInUser {
  std::string id;
  std::string email;
  std::string password;
  json::Value metadata = json::Object{};  // sent as `user_metadata`
};

// How the stand-in answers the refresh grant, from the next refresh on.
enum class RefreshAnswer {
  session,       // a new session for a known refresh token, else 400 "Invalid Refresh Token"
  refused,       // 400 {"error":"invalid_grant","error_description":"Invalid Refresh Token: Already Used"}
  outage_page,   // 503 with an HTML page
  not_json,      // 200 with a body that is not JSON
  no_user,       // 200 with both tokens and `user` null
  held,          // waits for `release_held`, then answers as `session`
};

// One raw answer, served instead of the route's own (tables of reply shapes).
struct RawReply {
  RawReply(int status_code = 200, std::string type = "application/json", std::string text = {}, std::string to = {})
      : status(status_code), content_type(std::move(type)), body(std::move(text)), location(std::move(to)) {}
  int status;
  std::string content_type;
  std::string body;
  std::string location;  // sent as `Location` when not empty
};

// A request as the stand-in saw it.
struct ServiceRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // without the query
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  int status = 0;

  std::optional<std::string> header(std::string_view name) const;
};

// A text frame a realtime client sent, in arrival order.
struct RealtimeFrame {
  std::size_t connection = 0;  // 1, 2, ... in the order the WebSockets opened
  std::string text;
};

// What a realtime connection is made to meet, on command.
enum class RealtimeFault {
  phx_error,     // "phx_error" on its topic
  phx_close,     // "phx_close" on its topic
  system_error,  // "system" with status "error" and a message
  close_frame,   // a WebSocket Close frame
  other_topic,   // a broadcast on another topic
  binary_frame,  // a binary frame
  stop_reading,  // no further frame of the client is read
};

// A seeded pairing row of "vandu_pairings".
struct PairingRow {
  std::string id;
  std::string user_id;
  json::Value android_device_id;
  std::optional<json::Value> revoked_at;  // none: the row has no `revoked_at` key
};

// The account service on 127.0.0.1 (ephemeral port, https with the shared test CA): the
// authentication routes under "/auth/v1/" and the tables under "/rest/v1/". Every request needs
// the `apikey` header (401 otherwise); tokens it issues expire, and the table routes refuse an
// expired or unknown Bearer token with 401.
//   POST /auth/v1/token?grant_type=password       {email, password}
//   POST /auth/v1/token?grant_type=refresh_token  {refresh_token} (see RefreshAnswer)
//   POST /auth/v1/signup                          {email, password}: a session, or a user awaiting
//                                                 confirmation when `confirm_signups` is on
//   POST /auth/v1/recover                         {email}: {}
//   POST /auth/v1/logout                          Bearer: 204, the session's tokens end
//   GET  /auth/v1/authorize?provider=google&redirect_to=R&code_challenge=C&code_challenge_method=s256
//                                                 the browser's sign-in (no `apikey`: a browser
//                                                 asks): 302 to R with a one-time `code` for the
//                                                 browser user appended, or with `error` and
//                                                 `error_description` (see refuse_next_authorize)
//   POST /auth/v1/token?grant_type=pkce           {auth_code, code_verifier}: a session when the
//                                                 base64url SHA-256 of the verifier is the code's
//                                                 challenge; each code works once
//   POST /rest/v1/vandu_devices                   rows upserted by `id` per user, 201
//   GET  /rest/v1/vandu_pairings?id=eq.ID&select=android_device_id,revoked_at
//   POST /rest/v1/vandu_pairings                  rows {id, android_device_id, ...} of the token's
//                                                 user appended (the phone registers its pairing), 201
//   POST /rest/v1/vandu_relay_sessions            rows appended, 201
//   GET  /realtime/v1/websocket?apikey=KEY&vsn=1.0.0
//        a WebSocket of Phoenix channel messages: "phx_join" of "realtime:relay:" + user id needs
//        an unexpired token the stand-in issued for that user and `private` true (else a
//        "phx_reply" with status "error"); then broadcasts go to the topic's other members,
//        presence ("presence_state" at the join, "presence_diff" on a track and when a member
//        leaves) likewise; "access_token" replaces the token; heartbeats on "phoenix" are answered.
class AccountServiceStandIn {
 public:
  static std::expected<std::unique_ptr<AccountServiceStandIn>, std::string> start();
  ~AccountServiceStandIn();
  AccountServiceStandIn(const AccountServiceStandIn&) = delete;
  AccountServiceStandIn& operator=(const AccountServiceStandIn&) = delete;

  // "https://127.0.0.1:PORT", the endpoint the product takes.
  std::string endpoint() const;
  // The public key every request must carry as `apikey`.
  std::string api_key() const;
  std::filesystem::path ca_file() const;

  void add_user(StandInUser user);
  // A session for a known user as the token endpoint would send it (the reply object), its access
  // token valid for `lifetime`.
  json::Value issue_session(const std::string& user_id, std::chrono::seconds lifetime = std::chrono::hours(1));
  void set_token_lifetime(std::chrono::seconds lifetime);
  void set_confirm_signups(bool on);
  // The user the provider signs in at the browser sign-in; none (the start): authorize redirects
  // with error "access_denied".
  void set_browser_user(const std::string& user_id);
  // The next authorize redirects with these `error` and `error_description` instead of a code.
  void refuse_next_authorize(std::string error, std::string description);
  void answer_refresh(RefreshAnswer answer);
  // Lets every held refresh answer; later ones are held again while the answer is `held`.
  void release_held();
  std::size_t held_refreshes() const;
  // The next request to `path` (without its query) gets this answer, after the key check.
  void script_next(const std::string& path, RawReply reply);
  void seed_pairing(PairingRow row);
  std::vector<PairingRow> pairing_rows() const;

  std::vector<json::Value> device_rows() const;
  std::vector<json::Value> relay_session_rows() const;

  // Every text frame realtime clients sent; waits (bounded) until the predicate holds for them.
  std::vector<RealtimeFrame> realtime_frames() const;
  bool wait_for_realtime(const std::function<bool(const std::vector<RealtimeFrame>&)>& predicate,
                         std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
  // The presence keys of the joined connections of `topic`.
  std::vector<std::string> realtime_members(const std::string& topic) const;
  // Sends a raw text frame, or meets a fault, on the joined connection of `presence_key`; false
  // when there is none.
  bool realtime_send(const std::string& presence_key, std::string text);
  bool realtime_fault(const std::string& presence_key, RealtimeFault fault);

  std::vector<ServiceRequest> requests() const;
  std::vector<ServiceRequest> requests_for(std::string_view path) const;
  // Waits (bounded) until the predicate holds for the request log; false when the bound passed.
  bool wait_for(const std::function<bool(const std::vector<ServiceRequest>&)>& predicate,
                std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
  // Waits (bounded) until `count` refreshes are held.
  bool wait_for_held(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10)) const;

  void stop();

  struct State;

 private:
  AccountServiceStandIn();
  std::unique_ptr<State> state_;
};

}  // namespace nuvex::testing::account_service
