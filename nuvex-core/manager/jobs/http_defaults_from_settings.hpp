#pragma once

#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/http/client/http_context.hpp"

namespace nuvex::core::manager::jobs {

// The HTTP side of a small fetch as the settings give it now: proxy, user agent and time-outs
// from engine_config_from_settings, and the engine's once-built TLS policy (or its failure).
engine::http::HttpDefaults http_defaults_from_settings(const settings::Settings& settings,
                                                       const engine::core::Engine& engine);

}  // namespace nuvex::core::manager::jobs
