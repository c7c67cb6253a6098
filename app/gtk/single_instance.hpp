#pragma once

#include <gio/gio.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

// One VANDU per session: the application is unique on the user's session bus. A second launch
// hands its command line and working directory to the running process and ends.
namespace nuvex::app::gtk {

// A later launch's arguments (program path first) and its working directory, in the running
// process, on its main loop.
using SecondLaunch = std::function<void(std::vector<std::string> args, std::string cwd)>;

class SingleInstance {
 public:
  // Makes `app` (not registered yet; the GtkHost's application, or a plain one for a run without
  // GTK) handle command lines; it must outlive this object. `held`: the application holds one use
  // (the GtkHost does from its creation), which a handed-over launch gives up so that it can end.
  SingleInstance(GApplication* app, bool held);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Registers the application (a primary GApplication emits "startup" here). True: this process
  // is the one instance. False: another one runs and has been handed `args` and this process's
  // working directory; `status` is its answer (0). Without a session bus the program runs alone
  // and warns once.
  bool claim(std::span<const std::string> args, int& status);

  // What the one instance does with a later launch; until it is set later launches are answered
  // and otherwise dropped.
  void on_second_launch(SecondLaunch callback) { callback_ = std::move(callback); }

  // Gives the application's name on the bus up (before a restart, whose new image claims it
  // again). Any thread; a failure is logged.
  void give_up();

 private:
  static int on_command_line(GApplication* app, GApplicationCommandLine* line, gpointer self);

  GApplication* app_;
  bool held_;
  gulong handler_ = 0;
  SecondLaunch callback_;
};

}  // namespace nuvex::app::gtk
