// vandu: the desktop program. Reads the launch flags, starts the rolling log and the crash hook,
// loads the page bundle, builds the application on GTK (setup starts the Core and the main
// window) and runs the event loop until the one exit routine ends it.
#include <fcntl.h>
#include <glib-unix.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/gtk/gio_opener.hpp"
#include "app/gtk/gtk_dialogs.hpp"
#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/shell/crash_hook.hpp"
#include "app/shell/launch_flags.hpp"
#include "app/shell/log_target.hpp"
#include "app/shell/setup.hpp"
#include "app/shell/shell_app.hpp"
#include "app/shell/task_pool.hpp"
#include "app/shell/window_manager.hpp"
#ifdef VANDU_TEST_BRIDGE
#include "app/testbridge/test_bridge.hpp"
#endif
#include "nuvex-base/log/file_sink.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/manager/capture/handle_extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"

namespace {

using namespace nuvex;
namespace mc = nuvex::core::manager::core;
namespace gtk = nuvex::app::gtk;
namespace shell = nuvex::app::shell;
namespace host = nuvex::app::host;

constexpr const char* kApplicationId = "org.vandu.Vandu";
constexpr const char* kVersion = "1.0.9";
constexpr int kFailedStart = 101;
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// The rolling file log in the data folder's `logs`; without it the program runs unlogged. Gives a
// descriptor of today's file for the crash hook, or -1.
int start_logging(const std::filesystem::path& data_dir) {
  const auto folder = platform::app_log_dir(data_dir);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return -1;
  log::FileLogOptions options{.folder = folder};
  auto sink = log::open_file_log(options);
  if (!sink) return -1;
  log::add_sink(*sink);
  auto today = folder / log::daily_file_name(options, std::chrono::system_clock::now());
  return ::open(today.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

// Runs `work` on a thread with an 8 MiB stack and waits for it; false when the thread cannot start.
template <typename F>
bool run_on_big_stack(F& work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  auto body = [](void* data) -> void* {
    (*static_cast<F*>(data))();
    return nullptr;
  };
  int started = pthread_create(&thread, &attr, body, &work);
  pthread_attr_destroy(&attr);
  if (started != 0) return false;
  pthread_join(thread, nullptr);
  return true;
}

// The application context: the page bundle, compiled in or (test builds) the --pages folder.
std::expected<gtk::PageBundle, std::string> load_pages(const std::vector<std::string>& args) {
#ifdef VANDU_TEST_BUILD
  auto flag = std::ranges::find(args, std::string("--pages"));
  if (flag != args.end() && std::next(flag) != args.end()) return gtk::PageBundle::folder(*std::next(flag));
#else
  (void)args;
#endif
  return gtk::PageBundle::embedded();
}

[[noreturn]] void end_process(int code) {
  log::flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

struct Program {
  std::vector<std::string> args;
  std::filesystem::path data_dir;
  platform::ProcessEnvironment env;
  std::optional<gtk::PageBundle> pages;
  gtk::GtkHost host{kApplicationId};
  shell::TaskPool tasks{std::max(4u, std::thread::hardware_concurrency())};
  shell::ManagedState managed;
  gtk::GioOpener opener;
  host::PageEvents page_events{host};
  gtk::GtkDialogs dialogs{host};
  shell::WindowManager windows{shell::WindowManagerOptions{.host = &host, .pages = &page_events}};
  shell::ShellContext context;
  std::shared_ptr<shell::ShellApp> app = std::make_shared<shell::ShellApp>(
      shell::ShellServices{&managed, &opener, &windows, &dialogs, [this] { shell::request_exit(context); }});
  std::unique_ptr<gtk::WebContext> web;
  bool build_failed = false;
};

std::expected<std::shared_ptr<mc::Core>, std::string> start_program_core(const Program& program, bool desktop = true) {
  auto key = platform::KeyFileProtection::open(platform::protection_key_folder(program.env));
  if (!key) return std::unexpected("data protection: " + key.error());
  mc::CoreOptions options;
  options.data_dir = program.data_dir;
  // The test bridge's run has no desktop: no loopback endpoint, no clipboard watcher.
  options.serve_endpoint = desktop;
  options.start_endpoint = core::manager::capture::start_extension_endpoint;
  options.watch_clipboard = desktop;
  options.download_dir = core::settings::download_dir_from(program.env);
  options.protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  return mc::start_core(std::move(options));
}

gboolean on_quit_signal(gpointer data) {
  auto* program = static_cast<Program*>(data);
  log::info(shell::kLogTarget, "quit signal received");
  shell::request_exit(program->context);
  return G_SOURCE_CONTINUE;
}

// A web window of the program: its page reaches the commands and events, its close request goes
// to the window-event handler.
std::shared_ptr<gtk::WebWindow> program_window(Program& program, const gtk::WindowSpec& spec) {
  return gtk::WebWindow::create(
      program.host, *program.web, spec, program.opener,
      [p = &program](const std::string& label) {
        return shell::on_window_event(p->context, {label, shell::WindowEventKind::CloseRequested}) ==
               shell::CloseDecision::Refuse;
      },
      gtk::PageBridge{program.app, &program.page_events});
}

void on_startup(GApplication*, gpointer data) {
  auto* program = static_cast<Program*>(data);
  program->web = std::make_unique<gtk::WebContext>(program->data_dir, std::move(*program->pages));
  program->host.add_window(program_window(*program, gtk::main_window_spec()));
  program->host.set_window_factory(
      [program](const host::WindowBuild& build) -> std::expected<std::shared_ptr<gtk::WebWindow>, std::string> {
        auto window = program_window(*program, gtk::window_spec(build));
        if (!window->gtk_window()) return std::unexpected(std::string("the window could not be built"));
        return window;
      });

  auto built = shell::setup_app(program->context, shell::launched_hidden());
  if (!built) {
    std::string message = "error while building VANDU: " + built.error();
    log::error(shell::kLogTarget, message);
    std::fprintf(stderr, "%s\n", message.c_str());
    program->build_failed = true;
    program->host.exit(kFailedStart);
  }
}

void on_activate(GApplication*, gpointer) {
  // Windows are opened by setup and the window manager, never by activation.
}

}  // namespace

int main(int argc, char** argv) {
  auto program = std::make_unique<Program>();
  program->args.assign(argv, argv + argc);
  shell::set_launched_hidden(shell::is_hidden_start(program->args));

  program->data_dir = platform::app_data_dir(program->env, platform::program_dir());
  int crash_fd = start_logging(program->data_dir);
  log::info(shell::kLogTarget, std::string("VANDU ") + kVersion + " starting");
  log::flush();  // the file keeps info lines until a warning or a flush; the start is worth one
  shell::install_crash_hook(crash_fd);

  std::expected<gtk::PageBundle, std::string> pages = std::unexpected("not loaded");
  auto load = [&] { pages = load_pages(program->args); };
  if (!run_on_big_stack(load)) {
    std::fprintf(stderr, "vandu: cannot start the thread that loads the pages\n");
    end_process(kFailedStart);
  }
  if (!pages) {
    std::fprintf(stderr, "vandu: cannot load the pages: %s\n", pages.error().c_str());
    log::error(shell::kLogTarget, "cannot load the pages: " + pages.error());
    end_process(kFailedStart);
  }
  program->pages = std::move(*pages);

  shell::ShellContext& context = program->context;
  context.host = &program->host;
  context.tasks = &program->tasks;
  context.managed = &program->managed;
  context.pages = &program->page_events;
  context.windows = &program->windows;
  context.env = &program->env;
  context.start_core = [p = program.get()] { return start_program_core(*p); };
  // The Core's part of the exit: the downloads saved and paused, the endpoint stopped, the store
  // checkpointed (`Core::shutdown`), on the quit paths and the quit signals alike.
  context.shutdown_core = [](mc::Core& core) { core.shutdown(); };

#ifdef VANDU_TEST_BRIDGE
  if (auto address = nuvex::app::testbridge::test_bridge_flag(program->args)) {
    nuvex::app::testbridge::TestBridgeRun run;
    run.address = *address;
    run.files = [bundle = std::make_shared<gtk::PageBundle>(std::move(*program->pages))](
                    const std::string& path) -> std::optional<std::string> {
      auto bytes = bundle->read(path);
      if (!bytes) return std::nullopt;
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes->get(), &size));
      return std::string(data, size);
    };
    run.context = context;
    run.context.start_core = [p = program.get()] { return start_program_core(*p, false); };
    end_process(nuvex::app::testbridge::run_test_bridge(std::move(run)));
  }
#endif

  // Windows are placed (the mini window, the drop zone, the pulse in the corner) only on X11: with
  // an X server at hand (XWayland too) it is preferred. GDK_BACKEND still decides when set.
  const char* display = std::getenv("DISPLAY");
  if (display && *display) gdk_set_allowed_backends("x11,*");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(sig, on_quit_signal, program.get());
  g_signal_connect(program->host.application(), "startup", G_CALLBACK(on_startup), program.get());
  g_signal_connect(program->host.application(), "activate", G_CALLBACK(on_activate), program.get());

  int code = program->host.run();
  log::info(shell::kLogTarget, "event loop ended", {{"code", std::to_string(code)}});
  // The process ends here without unwinding: a shutdown left behind after its limit may still hold
  // the Core on its thread.
  end_process(code);
}
