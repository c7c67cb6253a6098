#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::capture::testing {

// A Core over a real store in a temporary data folder, with a listener from the start.
struct CaptureHome {
  core::testing::CoreHome home = core::testing::CoreHome::make();
  std::shared_ptr<core::Core> core = home.start_with({});
  concurrency::BroadcastReceiver<core::CoreEvent> listener = core->subscribe();

  // A download a test started ends with the Core's own shutdown: a job left running would still
  // be inside its transfer when the test program exits.
  ~CaptureHome() { core->shutdown(); }

  // What the listener received so far, without waiting.
  std::vector<core::CoreEvent> events() { return core::testing::drain(listener); }
  std::vector<std::string> event_types() { return core::testing::types_of(events()); }
  std::filesystem::path folder_of(std::string_view category) {
    return core->capture().category_folder(core->settings(), category);
  }
};

}  // namespace nuvex::core::manager::capture::testing
