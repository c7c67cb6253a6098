#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "app/commands/system/desktop.hpp"
#include "app/commands/system/run_id.hpp"
#include "nuvex-base/platform/autostart.hpp"
#include "nuvex-base/platform/system_profile.hpp"

// What the system commands keep for the whole run: the run id, the processor sample of the
// machine's profile, the autostart entry and the desktop's services. The program sets the
// desktop (and tests their own forms) before the first command.
namespace nuvex::app::commands::system {

class SystemState {
 public:
  // The profile of this machine, the autostart entry of the process's user, no desktop.
  SystemState();

  std::uint64_t run_id() { return run_id_.get(); }
  platform::SystemProfile profile();

  // None until the program has given one.
  std::shared_ptr<Desktop> desktop() const;
  void set_desktop(std::shared_ptr<Desktop> desktop);
  std::shared_ptr<const platform::Autostart> autostart() const;
  void set_autostart(platform::Autostart autostart);
  // Where the profile is read from (a fixture tree, the battery-saver watch); a new sample.
  void set_profile_sources(platform::SystemProfileSources sources);

 private:
  RunId run_id_;
  mutable std::mutex mutex_;  // "system services lock"
  std::shared_ptr<platform::SystemProfiler> profiler_;
  std::shared_ptr<Desktop> desktop_;
  std::shared_ptr<const platform::Autostart> autostart_;
};

}  // namespace nuvex::app::commands::system
