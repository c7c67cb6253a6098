#pragma once

#include <curl/curl.h>

#include <array>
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
  ClientCore() = default;
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;
  // Drops the idle slots first: the cookie share goes only once no handle uses it.
  ~ClientCore();

  std::string user_agent;
  long connect_timeout_ms = 30000;
  std::chrono::nanoseconds read_timeout{std::chrono::seconds(30)};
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
  long total_timeout_ms = 0;  // 0: none
  // The in-memory cookie store every exchange of this client shares; null without one.
  CURLSH* cookies = nullptr;
  // The resolve list ("host:port:address"); null when empty.
  curl_slist* resolve = nullptr;

  // Makes the cookie share; false when libcurl cannot.
  bool make_cookie_store();

  // Takes an idle slot or makes a new one; null when libcurl cannot make one.
  std::unique_ptr<Slot> take_slot();
  // Keeps the slot for the next exchange, or drops it (and its connections) when enough are idle.
  void give_back(std::unique_ptr<Slot> slot);

 private:
  std::mutex mutex_;  // "client pool lock"
  // "cookie store locks", one per kind of shared data, held by libcurl while it reads or writes it.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_mutexes_;
  std::vector<std::unique_ptr<Slot>> idle_;
};

}  // namespace nuvex::engine::http::detail
