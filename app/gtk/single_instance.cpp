/*
 * Makes a GApplication unique on the session bus and routes later launches to the process already
 * running. The constructor has to come before registration, as it changes the application's flags;
 * claim then registers and tells from the result whether this process carries on or forwards its
 * arguments. In the running process the "command-line" signal brings those arguments to the stored
 * callback. give_up lets the bus name go again.
 */
#include "app/gtk/single_instance.hpp"

#include "app/shell/log_target.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::gtk {

SingleInstance::SingleInstance(GApplication* app, bool held) : app_(app), held_(held) {
  auto flags = g_application_get_flags(app_);
  // NON_UNIQUE would let each process be its own primary, so it is cleared; HANDLES_COMMAND_LINE
  // makes a remote launch send its arguments over. The other flags stay.
  flags = static_cast<GApplicationFlags>((flags & ~G_APPLICATION_NON_UNIQUE) | G_APPLICATION_HANDLES_COMMAND_LINE);
  g_application_set_flags(app_, flags);
  handler_ = g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
}

SingleInstance::~SingleInstance() {
  if (handler_) g_signal_handler_disconnect(app_, handler_);
}

bool SingleInstance::claim(std::span<const std::string> args, int& status) {
  status = 0;
  GError* error = nullptr;
  if (!g_application_register(app_, nullptr, &error)) {
    log::warn(shell::kLogTarget, std::string("running without the single-instance hand-off: ") +
                                     (error ? error->message : "registration failed"));
    g_clear_error(&error);
    return true;
  }
  if (!g_application_get_dbus_connection(app_) && !g_application_get_is_remote(app_)) {
    log::warn(shell::kLogTarget, "no session bus: later launches cannot hand their links to this VANDU and find its data folder in use");
    return true;
  }
  if (!g_application_get_is_remote(app_)) return true;

  // Another process is the one instance: the framework sends it this command line (with the
  // working directory) and waits for its answer; without the hold it then returns.
  if (held_) {
    // `held_` is cleared with the release, so the one hold is never given back twice.
    g_application_release(app_);
    held_ = false;
  }
  // The pointers lead into `args`, which outlives the run. Two arguments give argc 2 and three
  // entries, the last one null.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  status = g_application_run(app_, static_cast<int>(args.size()), argv.data());
  log::info(shell::kLogTarget, "handed the launch to the running VANDU", {{"status", std::to_string(status)}});
  return false;
}

int SingleInstance::on_command_line(GApplication*, GApplicationCommandLine* line, gpointer data) {
  auto* self = static_cast<SingleInstance*>(data);
  // The process's own command line is setup's; only later launches come here remotely.
  if (!g_application_command_line_get_is_remote(line)) return 0;
  int argc = 0;
  gchar** argv = g_application_command_line_get_arguments(line, &argc);
  // The strings are copied here, before g_strfreev frees the originals.
  std::vector<std::string> args(argv, argv + argc);
  g_strfreev(argv);
  const gchar* cwd = g_application_command_line_get_cwd(line);
  if (self->callback_) self->callback_(std::move(args), cwd ? cwd : "");
  // This value travels back to the launching process and becomes `status` in its claim.
  return 0;
}

}  // namespace nuvex::app::gtk

namespace nuvex::app::gtk {

// Asks the bus daemon directly and blocks for up to 5 seconds. Without a connection or an
// application id there is no name to release, and it returns at once.
void SingleInstance::give_up() {
  GDBusConnection* bus = g_application_get_dbus_connection(app_);
  const char* id = g_application_get_application_id(app_);
  if (bus == nullptr || id == nullptr) return;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", id),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) {
    log::warn(shell::kLogTarget, "single instance not given up", {{"error", error ? error->message : "unknown"}});
    if (error) g_error_free(error);
    return;
  }
  g_variant_unref(reply);
  // The connection is closed before the exec, so nothing of this image answers for the name.
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

}  // namespace nuvex::app::gtk
