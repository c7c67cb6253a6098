#pragma once

#include <functional>

#include "app/host/app_host.hpp"
#include "app/host/page_events.hpp"
#include "app/shell/shutdown.hpp"
#include "app/update/install_host.hpp"

// The program's side of an update's installation: "update-progress" to every page, the one quit
// flag, the host's exit and the restart the program gives.
namespace nuvex::app::shell {

class UpdateInstallHost final : public update::InstallHost {
 public:
  struct Parts {
    host::PageEvents* pages = nullptr;
    QuitFlag* flag = &quitting();
    host::AppHost* host = nullptr;
    // Gives up the single instance and starts this program again in place of the process.
    std::function<void()> restart;
  };
  explicit UpdateInstallHost(Parts parts) : parts_(std::move(parts)) {}

  void progress(std::uint64_t done, std::optional<std::uint64_t> total) override;
  void set_quitting(bool quitting) override;
  void exit_program(int code) override;
  void restart_program() override;

 private:
  Parts parts_;
};

}  // namespace nuvex::app::shell
