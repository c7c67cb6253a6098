#include "app/shell/restart_program.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/shell/log_target.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/inherited_fds.hpp"

namespace nuvex::app::shell {

void restart_program(const std::vector<std::string>& args, const std::function<void()>& give_up_instance) {
  log::info(kLogTarget, "restarting");
  log::flush();
  if (give_up_instance) give_up_instance();
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  platform::close_inherited_at_exec();
  ::execv("/proc/self/exe", argv.data());
  log::error(kLogTarget, "restart failed", {{"error", std::strerror(errno)}});
}

}  // namespace nuvex::app::shell
