#include "app/gtk/gtk_host.hpp"

namespace nuvex::app::gtk {
namespace {

struct PostedWork {
  std::function<void()> work;
};

gboolean run_posted(gpointer data) {
  auto* posted = static_cast<PostedWork*>(data);
  posted->work();
  return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) { delete static_cast<PostedWork*>(data); }

}  // namespace

GtkHost::GtkHost(const char* application_id)
    : app_(gtk_application_new(application_id, G_APPLICATION_NON_UNIQUE)), main_thread_(std::this_thread::get_id()) {
  // Held from the start: the loop ends only through exit(), never because no window is left.
  g_application_hold(G_APPLICATION(app_));
}

GtkHost::~GtkHost() { g_object_unref(app_); }

bool GtkHost::on_main() const { return std::this_thread::get_id() == main_thread_; }

void GtkHost::run_on_main(std::function<void()> work) {
  auto* posted = new PostedWork{std::move(work)};
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, posted, drop_posted);
}

std::shared_ptr<host::AppWindow> GtkHost::window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

void GtkHost::add_window(std::shared_ptr<host::AppWindow> window) {
  std::lock_guard lock(windows_mutex_);
  std::string label = window->label();
  windows_[label] = std::move(window);
}

void GtkHost::exit(int code) {
  {
    std::lock_guard lock(exit_mutex_);
    if (exiting_) return;
    exiting_ = true;
    exit_code_ = code;
  }
  run_on_main([this] {
    g_application_release(G_APPLICATION(app_));
    g_application_quit(G_APPLICATION(app_));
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
