#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/account_service/account_service_standin.hpp"

namespace nuvex::testing::account_service::detail {

class RealtimeSession;

// What the stand-in knows: users, issued tokens, table rows, scripts and the request log. One
// mutex guards it all ("account stand-in lock").
struct ServiceData {
  struct Token {
    std::string user_id;
    std::int64_t expires_at = 0;
  };

  std::string api_key;
  std::map<std::string, StandInUser> users;           // by id
  std::map<std::string, Token> access_tokens;          // by token
  std::map<std::string, std::string> refresh_tokens;   // token -> user id
  std::chrono::seconds lifetime{3600};
  bool confirm_signups = false;
  // The browser sign-in: who signs in, a refusal on command, the codes not yet spent.
  struct BrowserCode {
    std::string challenge;
    std::string user_id;
  };
  std::string browser_user;
  std::optional<std::pair<std::string, std::string>> authorize_refusal;  // (error, description)
  std::map<std::string, BrowserCode> browser_codes;
  RefreshAnswer refresh = RefreshAnswer::session;
  std::size_t held = 0;
  std::uint64_t release_round = 0;
  bool stopping = false;
  std::map<std::string, std::deque<RawReply>> scripted;
  std::vector<PairingRow> pairings;
  std::vector<std::pair<std::string, json::Value>> devices;  // (user id, row), upserted by row id
  std::vector<json::Value> relay_sessions;
  std::vector<ServiceRequest> log;
  std::vector<std::shared_ptr<RealtimeSession>> realtime;  // open WebSockets
  std::vector<RealtimeFrame> realtime_frames;
  std::size_t realtime_connections = 0;
  std::uint64_t counter = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
};

// The answer to one request (the request is already in the log); may wait on `changed` with the
// lock released while a refresh is held.
RawReply answer_request(ServiceData& data, std::unique_lock<std::mutex>& lock, const ServiceRequest& request);

std::int64_t now_seconds();

// GET /auth/v1/authorize and the pkce grant (lock held).
RawReply authorize(ServiceData& data, const ServiceRequest& request);
RawReply pkce_grant(ServiceData& data, const json::Value& body);

// The user of an issued, unexpired access token; empty otherwise.
std::string token_user(const ServiceData& data, std::string_view token);

// A session reply for a known user, its tokens recorded (lock held).
json::Value new_session(ServiceData& data, const std::string& user_id);

}  // namespace nuvex::testing::account_service::detail
