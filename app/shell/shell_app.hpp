#pragma once

#include <memory>

#include "app/commands/app_handle.hpp"
#include "app/host/opener.hpp"
#include "app/shell/managed_state.hpp"

// The application handle of the program: what every page's command sees.
namespace nuvex::app::shell {

class ShellApp final : public commands::AppHandle {
 public:
  // The managed state and the opener outlive the handle.
  ShellApp(const ManagedState& managed, host::Opener& opener) : managed_(managed), opener_(opener) {}

  std::shared_ptr<core::manager::core::Core> core() const override { return managed_.core(); }
  // The shell's share of settings changes arrives with the tray and the window material; until
  // then there is nothing to apply.
  void apply_app_settings(const core::settings::Settings&) override {}
  void sync_limiter_check() override {}
  commands::TaskPool& command_pool() override { return commands_; }
  commands::TaskPool& blocking_pool() override { return blocking_; }
  host::Opener& opener() override { return opener_; }

 private:
  const ManagedState& managed_;
  host::Opener& opener_;
  commands::TaskPool commands_{"vandu-command"};
  commands::TaskPool blocking_{"vandu-blocking"};
};

}  // namespace nuvex::app::shell
