/*
 * Runs the full settings conversion and keeps four of its values, so small fetches get the same
 * bounds and user agent fallback as downloads; the TLS part comes from the engine.
 */
#include "nuvex-core/manager/jobs/http_defaults_from_settings.hpp"

#include "nuvex-core/manager/jobs/engine_config_from_settings.hpp"

namespace nuvex::core::manager::jobs {

engine::http::HttpDefaults http_defaults_from_settings(const settings::Settings& settings,
                                                       const engine::core::Engine& engine) {
  const engine::core::EngineConfig config = engine_config_from_settings(settings);
  engine::http::HttpDefaults defaults;
  defaults.proxy = config.proxy;
  defaults.user_agent = config.user_agent;
  defaults.connect_timeout = config.connect_timeout;
  defaults.read_timeout = config.read_timeout;
  if (auto tls = engine.client_settings()) {
    defaults.tls = **tls;
  } else {
    // The failure is stored, not returned: the other defaults are still filled in, and the user of
    // tls has to check it.
    defaults.tls = std::unexpected(tls.error());
  }
  return defaults;
}

}  // namespace nuvex::core::manager::jobs
