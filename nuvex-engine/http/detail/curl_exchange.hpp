#pragma once

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-engine/http/client/client_error.hpp"
#include "nuvex-engine/http/detail/curl_handles.hpp"
#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/http/client/http_request.hpp"

namespace nuvex::engine::http::detail {

// One exchange in flight: the slot it runs on, the head as it arrives and at most one buffered
// piece of the body (libcurl is paused while a piece waits to be taken). Pinned in memory, since
// libcurl's callbacks point at it.
struct CurlExchange {
  explicit CurlExchange(std::shared_ptr<ClientCore> core);
  ~CurlExchange();
  CurlExchange(const CurlExchange&) = delete;
  CurlExchange& operator=(const CurlExchange&) = delete;

  // Sets the request up on a slot; a failure here is a request that could not be built.
  std::optional<ClientError> start(const HttpRequest& request);

  // Drives the exchange until `ready` holds, the exchange ends, the read time-out passes or a
  // stop is requested. Returns the error that ended the exchange before `ready` held, if any.
  std::optional<ClientError> run_until(const std::function<bool()>& ready, std::stop_token stop);

  // The failure of an exchange that ended (none when it completed).
  std::optional<ClientError> failure() const { return failure_; }

  // Ends the exchange early and gives the slot back.
  void finish();

  std::shared_ptr<ClientCore> core;
  std::unique_ptr<Slot> slot;
  curl_slist* header_list = nullptr;
  std::array<char, CURL_ERROR_SIZE> errbuf{};
  // What failure texts name: the target's host, "host:port", and "the proxy host:port" when an
  // explicit proxy carries the exchange.
  std::string host;
  std::string endpoint;
  std::string proxy_endpoint;

  // Head of the response being received.
  long block_status = 0;
  HeaderMap block_headers;
  bool head_done = false;  // the final response's head is complete
  bool redirect_seen = false;
  // A 401 head with a login set: final only once its body or the end of the exchange follows;
  // a new head after it means libcurl answered the challenge.
  bool login_set = false;
  bool challenge_pending = false;
  std::vector<std::string> answered_challenges;
  std::uint16_t status = 0;
  HeaderMap headers;

  std::string buffer;  // a body piece waiting to be taken
  // While set, body pieces go straight to it from libcurl's write callback (no buffer), until
  // `sink_room` bytes went in; libcurl holds the next piece (paused) until the next call.
  const std::function<void(std::string_view)>* sink = nullptr;
  std::size_t sink_room = 0;
  std::size_t sink_taken = 0;
  bool delivered = false;  // the sink took at least one piece since it was set
  bool paused = false;
  // Lets libcurl hand over the piece it holds since a pause; it does so right away, through the
  // write callback, to the sink or the buffer.
  void resume_held();
  bool ended = false;  // the exchange is over (completed, failed or cut)
  bool added = false;  // the easy handle is in the multi handle
  bool request_sent = false;
  std::chrono::steady_clock::time_point last_activity;

  std::optional<ClientError> failure_;

  void on_header_line(std::string_view line);
  std::size_t on_body(const char* data, std::size_t size);
  ClientError error_from(CURLcode code) const;
  void end_with(std::optional<ClientError> error);
  void settle_pending_challenge();
};

}  // namespace nuvex::engine::http::detail
