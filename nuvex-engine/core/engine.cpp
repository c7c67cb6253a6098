/*
 * Holds the settings and limits that all jobs share and swaps them while jobs run. Readers take a
 * shared_ptr snapshot of the immutable configuration, and update_config pushes new limits into the
 * existing limiter objects before it replaces that snapshot.
 */
#include "nuvex-engine/core/engine.hpp"

namespace nuvex::engine::core {

// The host limits and the write budget read `config` before config_ moves it away; this order
// follows the member declarations in the header.
Engine::Engine(EngineConfig config, TlsBuild tls_build, const concurrency::Clock& clock)
    : global_limiter_(Limiter::create(0, clock)),
      host_limits_(HostLimits::create(config.per_host_limit, config.server_limit_memory, clock)),
      write_budget_(std::make_shared<ByteBudget>(config.write_buffer_budget)),
      config_(std::make_shared<const EngineConfig>(std::move(config))),
      tls_build_(std::move(tls_build)) {}

std::shared_ptr<Engine> Engine::create(EngineConfig config, TlsBuild tls_build, const concurrency::Clock& clock) {
  return std::shared_ptr<Engine>(new Engine(config.normalized(), std::move(tls_build), clock));
}

void Engine::update_config(EngineConfig config) {
  auto next = std::make_shared<const EngineConfig>(config.normalized());
  // Held to the end, so two updates can't leave the limits of one beside the stored configuration
  // of the other.
  std::lock_guard update(update_mutex_);
  host_limits_->update(next->per_host_limit, next->server_limit_memory);
  write_budget_->resize(next->write_buffer_budget);
  std::unique_lock write(config_mutex_);
  config_ = std::move(next);
}

std::shared_ptr<const EngineConfig> Engine::config() const {
  std::shared_lock read(config_mutex_);
  return config_;
}

std::uint8_t Engine::connections_for(std::uint8_t requested) const {
  return core::connections_for(*config(), requested);
}

RequestSizes Engine::request_sizes(std::optional<std::uint64_t> maximum) const {
  return core::request_sizes(*config(), maximum);
}

std::expected<Engine::TlsConfigPtr, records::EngineError> Engine::client_settings() const {
  // Exceptions are caught inside the callable because call_once would let a later caller run it
  // again after a throw.
  std::call_once(tls_once_, [this] {
    if (!tls_build_) {
      tls_ = std::unexpected(std::string("no TLS configuration builder"));
      return;
    }
    try {
      tls_ = tls_build_();
    } catch (const std::exception& e) {
      tls_ = std::unexpected(std::string(e.what()));
    } catch (...) {
      tls_ = std::unexpected(std::string("the TLS configuration builder failed"));
    }
    if (tls_ && !*tls_) tls_ = std::unexpected(std::string("the TLS configuration builder returned nothing"));
  });
  if (!tls_) return std::unexpected(records::EngineError::network("TLS setup failed: " + tls_.error()));
  return *tls_;
}

}  // namespace nuvex::engine::core
