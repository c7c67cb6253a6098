/*
 * Builds the engine, settings and links for tests that talk to a loopback server. The proxy is
 * switched off twice, because the engine's configuration and the settings document each carry
 * their own proxy choice.
 */
#include "support/probe_fixture.hpp"

#include "nuvex-engine/http/client/tls_config.hpp"
#include "support/settings_fixture.hpp"

namespace nuvex::core::manager::jobs::test {

std::shared_ptr<engine::core::Engine> direct_engine() {
  engine::core::EngineConfig config;
  config.proxy.value = engine::records::ProxyConfig::None{};
  return engine::core::Engine::create(config, engine::http::engine_tls_build());
}

settings::Settings direct_settings() {
  auto s = default_settings();
  s.proxy.mode = settings::ProxyMode::none;
  return s;
}


LinkRecord link_to(std::string url, std::optional<std::string> file_name) {
  LinkRecord link;
  link.url = std::move(url);
  link.file_name = std::move(file_name);
  return link;
}

}  // namespace nuvex::core::manager::jobs::test
