#include "app/shell/update_install_host.hpp"

#include <string>

#include "app/shell/log_target.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::shell {

void UpdateInstallHost::progress(std::uint64_t done, std::optional<std::uint64_t> total) {
  if (!parts_.pages) return;
  parts_.pages->emit_all("update-progress",
                         "[" + std::to_string(done) + "," + (total ? std::to_string(*total) : std::string("null")) + "]");
}

void UpdateInstallHost::set_quitting(bool quitting) {
  if (quitting) {
    (void)parts_.flag->claim();
  } else {
    (void)parts_.flag->release();
  }
}

void UpdateInstallHost::exit_program(int code) {
  if (parts_.host) parts_.host->exit(code);
}

void UpdateInstallHost::restart_program() {
  if (!parts_.restart) {
    log::warn(kLogTarget, "no restart in this run; exiting instead");
    exit_program(0);
    return;
  }
  parts_.restart();
}

}  // namespace nuvex::app::shell
