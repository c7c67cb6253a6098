#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/commands/app_handle.hpp"
#include "app/host/dialogs.hpp"
#include "app/host/opener.hpp"
#include "app/shell/managed_state.hpp"
#include "app/shell/window_manager.hpp"

// The application handle of the program: what every page's command sees.
namespace nuvex::app::shell {

// The services the handle hands to commands; each outlives the handle.
struct ShellServices {
  const ManagedState* managed = nullptr;
  host::Opener* opener = nullptr;
  WindowManager* windows = nullptr;
  host::Dialogs* dialogs = nullptr;
  // Starts the one exit and returns at once.
  std::function<void()> request_exit;
};

class ShellApp final : public commands::AppHandle {
 public:
  explicit ShellApp(ShellServices services) : services_(std::move(services)) {}

  std::shared_ptr<core::manager::core::Core> core() const override { return services_.managed->core(); }
  // The shell's share of settings changes arrives with the tray and the window material; until
  // then there is nothing to apply.
  void apply_app_settings(const core::settings::Settings&) override {}
  void sync_limiter_check() override {}
  commands::TaskPool& command_pool() override { return commands_; }
  commands::TaskPool& blocking_pool() override { return blocking_; }
  host::Opener& opener() override { return *services_.opener; }
  WindowManager& windows() override { return *services_.windows; }
  host::Dialogs& dialogs() override { return *services_.dialogs; }
  void request_exit() override {
    if (services_.request_exit) services_.request_exit();
  }

 private:
  ShellServices services_;
  commands::TaskPool commands_{"vandu-command"};
  commands::TaskPool blocking_{"vandu-blocking"};
};

}  // namespace nuvex::app::shell
