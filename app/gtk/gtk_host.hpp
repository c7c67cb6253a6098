#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/gtk/web_window.hpp"
#include "app/host/app_host.hpp"

namespace nuvex::app::gtk {

// Builds the web window of a window build (main thread); the failure's text.
using WindowFactory = std::function<std::expected<std::shared_ptr<WebWindow>, std::string>(const host::WindowBuild&)>;

// The application on a GtkApplication. Held from its creation until `exit`, so closing the last
// window does not end it; `exit` releases the hold and quits the loop with the code.
class GtkHost final : public host::AppHost {
 public:
  // Created on the thread that will run the loop (the main thread).
  explicit GtkHost(const char* application_id);
  ~GtkHost() override;
  GtkHost(const GtkHost&) = delete;
  GtkHost& operator=(const GtkHost&) = delete;

  GtkApplication* application() const { return app_; }

  bool on_main() const override;
  void run_on_main(std::function<void()> work) override;
  std::shared_ptr<host::AppWindow> window(std::string_view label) override;
  std::vector<std::string> window_labels() override;
  // Builds through the factory on the main thread and adds the window.
  std::expected<std::shared_ptr<host::AppWindow>, std::string> build_window(const host::WindowBuild& build) override;
  void exit(int code) override;

  // How windows are built; until it is set, builds fail.
  void set_window_factory(WindowFactory factory);
  // Makes the window known by its label, and part of the application, until it is destroyed
  // (main thread).
  void add_window(const std::shared_ptr<WebWindow>& window);
  // Runs the loop until `exit`; gives the exit code.
  int run();

 private:
  // A window that maps goes on top of the others; the ones that keep above (a dialog the user
  // asked for, the floating windows) are raised over it again. A window manager does this for the
  // keep-above hint itself; without one nothing else would (main thread).
  void keep_above_windows_on_top(WebWindow& mapped);
  GtkApplication* app_ = nullptr;
  std::thread::id main_thread_;
  std::mutex windows_mutex_;  // "window list lock"
  std::map<std::string, std::shared_ptr<host::AppWindow>, std::less<>> windows_;
  WindowFactory factory_;  // main thread
  std::mutex exit_mutex_;  // "exit lock"
  bool exiting_ = false;
  int exit_code_ = 0;
};

}  // namespace nuvex::app::gtk
