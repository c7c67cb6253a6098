#pragma once

#include <memory>
#include <string_view>

#include "app/host/app_window.hpp"
#include "app/host/main_thread.hpp"
#include "app/host/window_host.hpp"

// The application as the shell's logic sees it: its main thread, its windows and its end.
namespace nuvex::app::host {

class AppHost : public MainThread, public WindowHost {
 public:
  // Ends the event loop; the process then exits with `code`. Callable from any thread.
  virtual void exit(int code) = 0;
};

}  // namespace nuvex::app::host
