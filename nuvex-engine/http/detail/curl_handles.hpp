#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::engine::http::detail {

// One reusable exchange handle: an easy handle and the multi handle that drives it. The
// connection cache lives in the multi handle, so it survives from one exchange to the next.
struct Slot {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  Slot();
  ~Slot();
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
};

// The resolved options of one client and its cache of idle slots.
struct ClientCore {
  std::string user_agent;
  long connect_timeout_ms = 30000;
  std::chrono::nanoseconds read_timeout{std::chrono::seconds(30)};
  long total_timeout_ms = 0;  // 0: none
  long http_version = CURL_HTTP_VERSION_1_1;
  std::optional<std::string> ca_file;
  std::string trust_hint;  // how the user trusts a server's certificate, for the error text
  enum class ProxyMode { Direct, System, Explicit } proxy_mode = ProxyMode::System;
  std::string proxy_url;  // without credentials
  long proxy_type = CURLPROXY_HTTP;
  std::optional<std::string> proxy_username;
  std::optional<std::string> proxy_password;
  std::size_t max_idle = 1;
  bool follow_redirects = true;
  bool https_only = false;

  // Takes an idle slot or makes a new one; null when libcurl cannot make one.
  std::unique_ptr<Slot> take_slot();
  // Keeps the slot for the next exchange, or drops it (and its connections) when enough are idle.
  void give_back(std::unique_ptr<Slot> slot);

 private:
  std::mutex mutex_;  // "client pool lock"
  std::vector<std::unique_ptr<Slot>> idle_;
};

// Starts libcurl's global state once per process.
void ensure_curl_initialised();

}  // namespace nuvex::engine::http::detail
