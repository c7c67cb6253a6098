#include "app/gtk/gtk_host.hpp"

#include <mutex>
#include <thread>

#include "app/glib/posted_work.hpp"

namespace nuvex::app::gtk {

GtkHost::GtkHost(const char* application_id)
    : app_(gtk_application_new(application_id, G_APPLICATION_NON_UNIQUE)), main_thread_(std::this_thread::get_id()) {
  // Held from the start: the loop ends only through exit(), never because no window is left.
  g_application_hold(G_APPLICATION(app_));
}

GtkHost::~GtkHost() { g_object_unref(app_); }

bool GtkHost::on_main() const { return std::this_thread::get_id() == main_thread_; }

void GtkHost::run_on_main(std::function<void()> work) {
  glib::post_to_main_loop(std::move(work));
}

std::shared_ptr<host::AppWindow> GtkHost::window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

std::vector<std::string> GtkHost::window_labels() {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

void GtkHost::set_window_factory(WindowFactory factory) {
  host::call_on_main(*this, [&] { factory_ = std::move(factory); });
}

std::expected<std::shared_ptr<host::AppWindow>, std::string> GtkHost::build_window(const host::WindowBuild& build) {
  using Built = std::expected<std::shared_ptr<host::AppWindow>, std::string>;
  auto built = host::call_on_main(*this, [&]() -> Built {
    if (!factory_) return std::unexpected(std::string("windows cannot be built yet"));
    auto made = factory_(build);
    if (!made) return std::unexpected(std::move(made.error()));
    add_window(*made);
    return std::shared_ptr<host::AppWindow>(*made);
  });
  if (!built) return std::unexpected(std::string("the event loop has ended"));
  return std::move(*built);
}

void GtkHost::add_window(const std::shared_ptr<WebWindow>& window) {
  // Part of the application once it runs (a test's host is never started).
  if (window->gtk_window() && g_application_get_is_registered(G_APPLICATION(app_))) {
    gtk_application_add_window(app_, window->gtk_window());
  }
  std::weak_ptr<WebWindow> weak = window;
  window->on_destroyed([this, weak](const std::string& label) {
    // Gone from the list at once; the object itself is let go after its signal handler returns.
    std::shared_ptr<host::AppWindow> keep;
    {
      std::lock_guard lock(windows_mutex_);
      auto found = windows_.find(label);
      auto gone = weak.lock();
      if (found != windows_.end() && gone && found->second == gone) {
        keep = std::move(found->second);
        windows_.erase(found);
      }
    }
    if (keep) run_on_main([keep = std::move(keep)] {});
  });
  window->on_mapped([this](WebWindow& mapped) { keep_above_windows_on_top(mapped); });
  std::lock_guard lock(windows_mutex_);
  windows_[window->label()] = window;
}

void GtkHost::keep_above_windows_on_top(WebWindow& mapped) {
  if (mapped.keeps_above()) return;
  std::vector<std::shared_ptr<host::AppWindow>> windows;
  {
    std::lock_guard lock(windows_mutex_);
    for (const auto& [label, window] : windows_) windows.push_back(window);
  }
  for (const auto& window : windows) {
    auto* web = dynamic_cast<WebWindow*>(window.get());
    if (web && web != &mapped && web->keeps_above()) web->raise();
  }
}

void GtkHost::exit(int code) {
  {
    std::lock_guard lock(exit_mutex_);
    if (exiting_) return;
    exiting_ = true;
    exit_code_ = code;
  }
  // The work holds the application, not the host: a command thread asks for the exit, and the
  // host may be gone before the loop runs it.
  run_on_main([app = G_APPLICATION(g_object_ref(app_))] {
    g_application_release(app);
    g_application_quit(app);
    g_object_unref(app);
  });
}

int GtkHost::run() {
  // The program's own arguments are not the framework's: it sees only the program name.
  char name[] = "vandu";
  char* argv[] = {name, nullptr};
  int status = g_application_run(G_APPLICATION(app_), 1, argv);
  std::lock_guard lock(exit_mutex_);
  return exiting_ ? exit_code_ : status;
}

}  // namespace nuvex::app::gtk
