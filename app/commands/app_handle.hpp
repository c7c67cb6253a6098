#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "app/commands/system/system_state.hpp"
#include "app/commands/task_pool.hpp"
#include "app/host/dialogs.hpp"
#include "app/host/opener.hpp"
#include "app/host/queued_dialogs.hpp"
#include "app/host/recording_opener.hpp"
#include "app/host/recording_window_host.hpp"
#include "app/integration/integration_site.hpp"
#include "app/shell/window_manager.hpp"
#include "app/update/install_host.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/settings/settings.hpp"

namespace nuvex::app::account {
class AccountState;
}

namespace nuvex::app::commands {

// The application as commands see it: its managed state (the Core, once setup has placed it),
// the shell steps that follow a settings change, and the two pools commands run on.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The Core from managed state; none before setup has placed it.
  virtual std::shared_ptr<core::manager::core::Core> core() const = 0;
  // The account from managed state; none before setup has placed it.
  virtual std::shared_ptr<account::AccountState> account() const = 0;
  // Asked to stop when the program ends: long waits of commands (the browser sign-in) end on it.
  virtual std::stop_token stop_token() const { return {}; }

  // The shell's share of new settings: launch at log-on, window material, tray icon, the tray's
  // limiter mark.
  virtual void apply_app_settings(const core::settings::Settings& settings) = 0;
  // The check mark of the tray's speed-limiter item, from the current settings.
  virtual void sync_limiter_check() = 0;

  // Where asynchronous command bodies run, and where they hand blocking file work.
  virtual TaskPool& command_pool() = 0;
  virtual TaskPool& blocking_pool() = 0;

  // Opens and reveals files and folders for the item and path commands.
  virtual host::Opener& opener() = 0;

  // The window manager, and through its host the windows themselves (the pages' own controls).
  virtual shell::WindowManager& windows() = 0;
  // The native dialogs the pages ask for.
  virtual host::Dialogs& dialogs() = 0;
  // Starts the one exit (downloads paused, then exit 0) and returns at once.
  virtual void request_exit() = 0;

  // Whether the program was started hidden ("--background" or "--minimized").
  virtual bool launched_hidden() const { return false; }
  // What an update's installation asks of the program: progress to the pages, the quit flag,
  // the end or the restart.
  virtual update::InstallHost& install_host() = 0;
  // Sets the tray menu's texts in the language the native texts now use.
  virtual void relabel_tray_menu() {}

  // What the system commands keep for the run (run id, processor sample, autostart entry) and
  // the desktop's services, which the program sets before its first command.
  system::SystemState& system_state() { return system_state_; }

  // What the browser integration commands look at: the running process's environment, browser
  // folders, program and data folder, unless another was set (tests: a home and a program of
  // their own). A set site's environment and registry outlive the handle.
  integration::IntegrationSite integration_site() const {
    {
      std::lock_guard lock(integration_mutex_);
      if (integration_site_) return *integration_site_;
    }
    return integration::process_integration_site();
  }
  void set_integration_site(const integration::IntegrationSite& site) {
    std::lock_guard lock(integration_mutex_);
    integration_site_.emplace(site);
  }

 private:
  system::SystemState system_state_;
  mutable std::mutex integration_mutex_;  // "integration site lock"
  std::optional<integration::IntegrationSite> integration_site_;
};

// The application without a display or tray (tests and developer tools): the shell steps only
// count their calls, the opener and the windows only record (`recording_opener()`,
// `window_host()`), the dialogs answer from a queue (`queued_dialogs()`), an exit is counted, and
// the system commands get a desktop in memory (`memory_desktop()`) whose quit does nothing.
class HeadlessApp final : public AppHandle {
 public:
  explicit HeadlessApp(std::shared_ptr<core::manager::core::Core> core = nullptr) : core_(std::move(core)) {
    system_state().set_desktop(desktop_);
  }

  std::shared_ptr<core::manager::core::Core> core() const override {
    std::lock_guard lock(mutex_);
    return core_;
  }
  void set_core(std::shared_ptr<core::manager::core::Core> core) {
    std::lock_guard lock(mutex_);
    core_ = std::move(core);
  }
  std::shared_ptr<account::AccountState> account() const override {
    std::lock_guard lock(mutex_);
    return account_;
  }
  void set_account(std::shared_ptr<account::AccountState> account) {
    std::lock_guard lock(mutex_);
    account_ = std::move(account);
  }

  void apply_app_settings(const core::settings::Settings&) override { ++apply_calls_; }
  void sync_limiter_check() override { ++limiter_syncs_; }
  int apply_calls() const { return apply_calls_.load(); }
  int limiter_syncs() const { return limiter_syncs_.load(); }

  TaskPool& command_pool() override { return commands_; }
  TaskPool& blocking_pool() override { return blocking_; }
  host::Opener& opener() override { return opener_; }
  host::RecordingOpener& recording_opener() { return opener_; }
  system::MemoryDesktop& memory_desktop() { return *desktop_; }

  shell::WindowManager& windows() override { return windows_; }
  host::RecordingWindowHost& window_host() { return window_host_; }
  host::Dialogs& dialogs() override { return dialogs_; }
  host::QueuedDialogs& queued_dialogs() { return dialogs_; }
  void request_exit() override { ++exit_requests_; }
  int exit_requests() const { return exit_requests_.load(); }
  update::InstallHost& install_host() override { return install_host_; }
  update::RecordingInstallHost& recording_install_host() { return install_host_; }
  bool launched_hidden() const override { return launched_hidden_.load(); }
  void set_launched_hidden(bool hidden) { launched_hidden_ = hidden; }
  void relabel_tray_menu() override { ++relabels_; }
  int tray_relabels() const { return relabels_.load(); }

 private:
  mutable std::mutex mutex_;  // "managed state lock"
  std::shared_ptr<core::manager::core::Core> core_;
  std::shared_ptr<account::AccountState> account_;
  std::atomic<int> apply_calls_{0};
  std::atomic<int> limiter_syncs_{0};
  TaskPool commands_{"vandu-command"};
  TaskPool blocking_{"vandu-blocking"};
  host::RecordingOpener opener_;
  host::RecordingWindowHost window_host_;
  shell::WindowManager windows_{shell::WindowManagerOptions{.host = &window_host_}};
  host::QueuedDialogs dialogs_;
  std::atomic<int> exit_requests_{0};
  update::RecordingInstallHost install_host_;
  std::atomic<bool> launched_hidden_{false};
  std::atomic<int> relabels_{0};
  std::shared_ptr<system::MemoryDesktop> desktop_ = std::make_shared<system::MemoryDesktop>();
};

}  // namespace nuvex::app::commands
