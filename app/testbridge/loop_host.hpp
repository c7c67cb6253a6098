#pragma once

#include <glib.h>

#include <mutex>
#include <thread>

#include "app/host/app_host.hpp"

// The host of the test bridge: a plain GLib main loop on the default context, no GTK and no
// display. It has no windows yet.
namespace nuvex::app::testbridge {

class LoopHost final : public host::AppHost {
 public:
  // Created on the thread that will run the loop.
  LoopHost();
  ~LoopHost() override;
  LoopHost(const LoopHost&) = delete;
  LoopHost& operator=(const LoopHost&) = delete;

  bool on_main() const override;
  void run_on_main(std::function<void()> work) override;
  std::shared_ptr<host::AppWindow> window(std::string_view label) override;
  void exit(int code) override;

  // Runs the loop until `exit`; gives the exit code.
  int run();

 private:
  GMainLoop* loop_ = nullptr;
  std::thread::id main_thread_;
  std::mutex exit_mutex_;  // "exit lock"
  bool exiting_ = false;
  int exit_code_ = 0;
};

}  // namespace nuvex::app::testbridge
