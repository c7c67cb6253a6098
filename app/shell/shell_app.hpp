#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

#include "app/commands/app_handle.hpp"
#include "app/host/dialogs.hpp"
#include "app/host/opener.hpp"
#include "app/shell/launch_flags.hpp"
#include "app/shell/managed_state.hpp"
#include "app/shell/tray.hpp"
#include "app/shell/window_manager.hpp"
#include "app/update/install_host.hpp"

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
  // The shell's share of changed settings; none: nothing to apply.
  std::function<void(const core::settings::Settings&)> apply_settings = {};
  // The tray once setup built it; none before.
  std::function<std::shared_ptr<Tray>()> tray = {};
  // What an update's installation asks of the program; none: it is only recorded.
  update::InstallHost* install_host = nullptr;
};

class ShellApp final : public commands::AppHandle {
 public:
  explicit ShellApp(ShellServices services) : services_(std::move(services)) {}

  std::shared_ptr<core::manager::core::Core> core() const override { return services_.managed->core(); }
  std::shared_ptr<account::AccountState> account() const override { return services_.managed->account(); }
  void apply_app_settings(const core::settings::Settings& settings) override {
    if (services_.apply_settings) services_.apply_settings(settings);
  }
  void sync_limiter_check() override {
    if (auto tray = current_tray()) tray->sync_limiter_check();
  }
  void relabel_tray_menu() override {
    if (auto tray = current_tray()) tray->relabel_menu();
  }
  bool launched_hidden() const override { return shell::launched_hidden(); }
  commands::TaskPool& command_pool() override { return commands_; }
  commands::TaskPool& blocking_pool() override { return blocking_; }
  host::Opener& opener() override { return *services_.opener; }
  WindowManager& windows() override { return *services_.windows; }
  host::Dialogs& dialogs() override { return *services_.dialogs; }
  void request_exit() override {
    stop_.request_stop();  // a sign-in waiting for the browser gives up
    if (services_.request_exit) services_.request_exit();
  }
  std::stop_token stop_token() const override { return stop_.get_token(); }
  update::InstallHost& install_host() override {
    return services_.install_host ? *services_.install_host : recorded_install_;
  }

 private:
  std::shared_ptr<Tray> current_tray() const { return services_.tray ? services_.tray() : nullptr; }

  ShellServices services_;
  std::stop_source stop_;
  update::RecordingInstallHost recorded_install_;
  commands::TaskPool commands_{"vandu-command"};
  commands::TaskPool blocking_{"vandu-blocking"};
};

}  // namespace nuvex::app::shell
