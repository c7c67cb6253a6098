#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "nuvex-core/manager/jobs/link_record.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/core/engine.hpp"

namespace nuvex::core::manager::jobs::test {

// An engine on the engine's defaults with direct connections, as the program makes it.
std::shared_ptr<engine::core::Engine> direct_engine();

// The default settings without a proxy, so that loopback requests go straight to the server.
settings::Settings direct_settings();

LinkRecord link_to(std::string url, std::optional<std::string> file_name = std::nullopt);

}  // namespace nuvex::core::manager::jobs::test
