#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/limits/byte_budget.hpp"
#include "nuvex-engine/core/limits/config.hpp"
#include "nuvex-engine/core/limits/host_limits.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/core/limits/request_size.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::http {
// Built by the HTTP source, which sits above the core; the engine only keeps it.
struct TlsClientConfig;
}  // namespace nuvex::engine::http

namespace nuvex::engine::core {

// The download engine's one long-lived object, shared by every running job: the global speed
// limiter, the per-host connection accounting, the write budget, the current configuration and
// the TLS client configuration of all HTTPS connections.
class Engine {
 public:
  using TlsConfigPtr = std::shared_ptr<const http::TlsClientConfig>;
  // Builds the TLS client configuration, or says why it could not.
  using TlsBuild = std::function<std::expected<TlsConfigPtr, std::string>()>;

  // Normalises the configuration; the global limiter starts without a limit. `tls_build` runs at
  // most once, on the first `client_settings`.
  static std::shared_ptr<Engine> create(EngineConfig config, TlsBuild tls_build,
                                        const concurrency::Clock& clock = concurrency::steady_clock());

  // Applies a new configuration: host limits first (waking their waiters), then the write budget,
  // then the stored configuration. Updates run one at a time.
  void update_config(EngineConfig config);

  // The current configuration; later updates leave a snapshot already taken alone.
  std::shared_ptr<const EngineConfig> config() const;

  std::uint8_t connections_for(std::uint8_t requested) const;
  RequestSizes request_sizes(std::optional<std::uint64_t> maximum) const;

  // The TLS client configuration, built on the first call (concurrent first callers wait for that
  // one build) and kept. A failed build is kept too: every call then gives Network
  // "TLS setup failed: <text>" and nothing is built again.
  std::expected<TlsConfigPtr, records::EngineError> client_settings() const;

  const std::shared_ptr<Limiter>& global_limiter() const { return global_limiter_; }
  const std::shared_ptr<HostLimits>& host_limits() const { return host_limits_; }
  const std::shared_ptr<ByteBudget>& write_budget() const { return write_budget_; }

 private:
  Engine(EngineConfig config, TlsBuild tls_build, const concurrency::Clock& clock);

  std::shared_ptr<Limiter> global_limiter_;
  std::shared_ptr<HostLimits> host_limits_;
  std::shared_ptr<ByteBudget> write_budget_;

  mutable std::shared_mutex config_mutex_;  // "config lock"; taken inside the update lock only
  std::shared_ptr<const EngineConfig> config_;
  std::mutex update_mutex_;  // "update lock"

  TlsBuild tls_build_;
  mutable std::once_flag tls_once_;
  mutable std::expected<TlsConfigPtr, std::string> tls_ = std::unexpected(std::string());
};

}  // namespace nuvex::engine::core
