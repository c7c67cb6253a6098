#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/http/client/client_settings.hpp"
#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/http/mirror_set.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/proxy_config.hpp"

namespace nuvex::engine::http {

// What the server told about the file.
struct Validators {
  std::optional<std::uint64_t> total_size;
  std::optional<std::string> etag;
  bool range_support = false;
  bool operator==(const Validators&) const = default;
};

// The engine configuration's part that HTTP contexts are built from.
struct HttpDefaults;

// Takes a snapshot of the engine's configuration and its once-built TLS policy.
HttpDefaults http_defaults(const core::Engine& engine);

// The engine configuration's part that HTTP contexts are built from.
struct HttpDefaults {
  records::ProxyConfig proxy;
  std::string user_agent;
  std::chrono::nanoseconds connect_timeout = std::chrono::seconds(30);
  std::chrono::nanoseconds read_timeout = std::chrono::seconds(30);
  // The engine's once-built TLS policy, or its failure (`Network` "TLS setup failed: {}").
  std::expected<TlsClientConfig, records::EngineError> tls = TlsClientConfig{};
};

// Everything the HTTP requests of one download (or probe, or remote reader) share. Fixed after
// construction except the registry, the validators and the atomics.
class HttpContext {
 public:
  // Builds the context for the request with `url` as the primary source and `final_url` as its
  // known final address. Fails with the TLS failure, or `InvalidUrl` "header {}" for a bad
  // extra header, cookie or referrer.
  static std::expected<std::shared_ptr<HttpContext>, records::EngineError> create(
      const HttpDefaults& defaults, const records::DownloadRequest& request, std::string url,
      std::optional<std::string> final_url, MirrorSet::Clock clock = &std::chrono::steady_clock::now);

  // The same with the engine's current configuration (`HttpContext::new`).
  static std::expected<std::shared_ptr<HttpContext>, records::EngineError> create(
      const core::Engine& engine, const records::DownloadRequest& request, std::string url,
      std::optional<std::string> final_url);

  const ClientSettings& client_settings() const { return client_settings_; }
  const std::optional<std::pair<std::uint64_t, std::uint64_t>>& window() const { return window_; }
  const HeaderMap& default_headers() const { return default_headers_; }
  const std::optional<std::string>& body() const { return body_; }
  const std::optional<records::Credentials>& credentials() const { return credentials_; }
  records::HttpMethod method() const { return method_; }
  bool expect_file() const { return expect_file_; }

  MirrorSet& sources() { return sources_; }
  const MirrorSet& sources() const { return sources_; }

  Validators validators() const;
  void set_validators(Validators validators);

  std::atomic<bool>& ntlm_in_use() { return ntlm_in_use_; }
  std::atomic<bool>& served() { return served_; }
  // Times the download's address was changed while running; holders may keep their own reference.
  const std::shared_ptr<std::atomic<std::uint64_t>>& address_counter() const { return address_counter_; }

  HttpContext(ClientSettings settings, HeaderMap headers, const records::DownloadRequest& request, std::string url,
              std::optional<std::string> final_url, MirrorSet::Clock clock);

 private:
  ClientSettings client_settings_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> window_;
  HeaderMap default_headers_;
  std::optional<std::string> body_;
  std::optional<records::Credentials> credentials_;
  std::atomic<bool> ntlm_in_use_{false};
  std::shared_ptr<std::atomic<std::uint64_t>> address_counter_;
  MirrorSet sources_;
  mutable std::mutex validators_mutex_;  // "validators lock"
  Validators validators_;
  records::HttpMethod method_ = records::HttpMethod::Get;
  bool expect_file_ = false;
  std::atomic<bool> served_{false};
};

}  // namespace nuvex::engine::http
