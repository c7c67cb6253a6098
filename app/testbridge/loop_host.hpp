#pragma once

#include <glib.h>

#include <mutex>
#include <thread>

#include "app/host/app_host.hpp"
#include "app/host/recording_window_host.hpp"

// The host of the test bridge: a plain GLib main loop on the default context, no GTK and no
// display. Its windows are virtual (recorded); an observer hears each one opened, shown, hidden
// and closed, and the test's browser opens a page for each.
namespace nuvex::app::testbridge {

class LoopHost final : public host::AppHost {
 public:
  // Created on the thread that will run the loop.
  explicit LoopHost(host::WindowObserver observer = {});
  ~LoopHost() override;
  LoopHost(const LoopHost&) = delete;
  LoopHost& operator=(const LoopHost&) = delete;

  bool on_main() const override;
  void run_on_main(std::function<void()> work) override;
  std::shared_ptr<host::AppWindow> window(std::string_view label) override { return windows_.window(label); }
  std::vector<std::string> window_labels() override { return windows_.window_labels(); }
  std::expected<std::shared_ptr<host::AppWindow>, std::string> build_window(const host::WindowBuild& build) override {
    return windows_.build_window(build);
  }
  void exit(int code) override;

  host::RecordingWindowHost& windows() { return windows_; }

  // Runs the loop until `exit`; gives the exit code.
  int run();

 private:
  GMainLoop* loop_ = nullptr;
  std::thread::id main_thread_;
  std::mutex exit_mutex_;  // "exit lock"
  bool exiting_ = false;
  int exit_code_ = 0;
  host::RecordingWindowHost windows_;
};

}  // namespace nuvex::app::testbridge
