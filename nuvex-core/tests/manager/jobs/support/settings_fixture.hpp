#pragma once

#include "nuvex-core/settings/settings.hpp"

namespace nuvex::core::manager::jobs::test {

// The default settings document with a fixed download folder.
settings::Settings default_settings();

}  // namespace nuvex::core::manager::jobs::test
