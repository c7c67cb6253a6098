// vandu: the desktop program. Reads the launch flags, starts the rolling log and the crash hook,
// loads the page bundle, builds the application on GTK (setup starts the Core and the main
// window) and runs the event loop until the one exit routine ends it.
#include <fcntl.h>
#include <glib-unix.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/curl/global_init.hpp"
#include "app/gtk/caret_blink.hpp"
#include "app/gtk/clipboard_source.hpp"
#include "app/gtk/desktop_notifier.hpp"
#include "app/gtk/gio_opener.hpp"
#include "app/gtk/gl_renderer.hpp"
#include "app/gtk/gtk_desktop.hpp"
#include "app/gtk/gtk_dialogs.hpp"
#include "app/gtk/gtk_host.hpp"
#include "app/gtk/monitors.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/panel_theme_watch.hpp"
#include "app/gtk/power_saver_watch.hpp"
#include "app/gtk/tray_indicator.hpp"
#include "app/gtk/view_drawing.hpp"
#include "app/gtk/single_instance.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/gtk/window_theme.hpp"
#include "app/integration/extension_dir.hpp"
#include "app/integration/host_copy.hpp"
#include "app/integration/integration_site.hpp"
#include "app/integration/registration_task.hpp"
#include "app/shell/app_settings.hpp"
#include "app/shell/crash_hook.hpp"
#include "app/shell/launch_flags.hpp"
#include "app/shell/log_target.hpp"
#include "app/shell/main_window_geometry.hpp"
#include "app/shell/main_window_release.hpp"
#include "app/shell/restart_program.hpp"
#include "app/shell/setup.hpp"
#include "app/shell/shell_app.hpp"
#include "app/shell/task_pool.hpp"
#include "app/shell/tray.hpp"
#include "app/shell/tray_flags.hpp"
#include "app/shell/update_install_host.hpp"
#include "app/update/running_version.hpp"
#include "app/shell/window_manager.hpp"
#include "app/shell/window_manager_reactions.hpp"
#include "app/shell/window_state.hpp"
#include "app/shell/window_state_file.hpp"
#ifdef VANDU_TEST_BRIDGE
#include "app/testbridge/relay_outbox.hpp"
#include "app/testbridge/test_bridge.hpp"
#include "app/update/minisign.hpp"
#include "app/update/update_signature.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#endif
#include "nuvex-base/log/file_sink.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-base/platform/power.hpp"
#include "nuvex-base/platform/system_profile.hpp"
#include "nuvex-core/clipboard/clipboard_watcher.hpp"
#include "nuvex-core/manager/capture/handle_extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/data_folder.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"

namespace {

using namespace nuvex;
namespace mc = nuvex::core::manager::core;
namespace gtk = nuvex::app::gtk;
namespace shell = nuvex::app::shell;
namespace host = nuvex::app::host;

constexpr const char* kApplicationId = "org.vandu.Vandu";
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

// The application context: the page bundle, (test builds) the --pages folder, else the installed
// layout's share/vandu/pages beside the program's folder, else the pages compiled in.
std::expected<gtk::PageBundle, std::string> load_pages(const std::vector<std::string>& args) {
#ifdef VANDU_TEST_BUILD
  auto flag = std::ranges::find(args, std::string("--pages"));
  if (flag != args.end() && std::next(flag) != args.end()) return gtk::PageBundle::folder(*std::next(flag));
#else
  (void)args;
#endif
  if (auto installed = app::integration::installed_pages_dir(platform::program_path())) {
    return gtk::PageBundle::folder(*installed);
  }
  return gtk::PageBundle::embedded();
}

#ifdef VANDU_TEST_BRIDGE
// The test bridge's application id: its own per data folder, so that runs on other data folders
// (tests side by side, a VANDU of the user's on the same bus) never take each other's launches,
// while two on one folder, which would share its database, are one instance.
std::string test_bridge_application_id(const std::filesystem::path& data_dir) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (unsigned char byte : data_dir.string()) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  char id[64];
  std::snprintf(id, sizeof id, "org.vandu.VanduTestBridge.d%016llx", static_cast<unsigned long long>(hash));
  return id;
}
#endif

// Every end of the desktop program. No static is destroyed and no exit handler runs, so a detached
// task still working meets nothing destroyed (why this main holds no AwaitTasksOnReturn).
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
  // The saved place and size of the tracked windows, and the main window's across its release.
  shell::WindowStateFile window_state{shell::window_state_path(env)};
  shell::MainWindowPlace main_place{&window_state, [this] { return gtk::list_monitors(host); }};
  std::unique_ptr<shell::MainWindowRelease> main_release;  // made once the context is wired
  shell::WindowManager windows{shell::WindowManagerOptions{.host = &host,
                                                           .main = &host,
                                                           .window_state = &window_state,
                                                           .pages = &page_events,
                                                           .reopen_main_window = [this] {
                                                             if (main_release) {
                                                               main_release->start_reopen();
                                                             } else {
                                                               windows.main_flags().reopening = false;
                                                             }
                                                           }}};
  shell::WindowManagerReactions reaction_windows{windows};
  shell::ShellContext context;
  // The one instance on the session bus; a later launch's command line arrives here.
  std::unique_ptr<gtk::SingleInstance> instance;
  // An update's restart: the bus name given up, this program again in place of the process.
  void restart() {
    shell::restart_program(args, [this] {
      if (instance) instance->give_up();
    });
  }
  shell::UpdateInstallHost install_host{{.pages = &page_events, .host = &host, .restart = [this] { restart(); }}};
  gtk::IndicatorTrayHost tray_host{host, shell::tray_image_folder(env)};
  std::unique_ptr<gtk::PanelThemeWatch> panel_theme;  // main thread
  std::mutex tray_mutex;                              // "tray lock"
  std::shared_ptr<shell::Tray> tray_icon;
  std::shared_ptr<shell::ShellApp> app = std::make_shared<shell::ShellApp>(
      shell::ShellServices{&managed, &opener, &windows, &dialogs, [this] { shell::request_exit(context); },
                           [this](const core::settings::Settings& s) { shell::apply_app_settings(settings_targets(), s); },
                           [this] { return tray(); }, &install_host});

  std::shared_ptr<shell::Tray> tray() {
    std::lock_guard lock(tray_mutex);
    return tray_icon;
  }
  shell::AppSettingsTargets settings_targets() {
    return shell::AppSettingsTargets{
        .autostart_enabled =
            [this] {
              auto entry = app->system_state().autostart();
              return entry && entry->is_enabled();
            },
        .set_autostart = [this](bool enabled) -> std::expected<void, std::string> {
          auto entry = app->system_state().autostart();
          if (!entry) return std::unexpected(std::string("no autostart entry"));
          return enabled ? entry->enable() : entry->disable();
        },
        .development_build = app::integration::runs_from_build_folder(platform::program_path()),
        .apply_window_material =
            [this](bool material, core::settings::Theme theme) {
              host.run_on_main([material, theme] { gtk::apply_window_theme(material, theme); });
            },
        .windows = &host,
        .tray = [this] { return tray(); }};
  }
  // The tray icon with its menu, following the panel's theme (main thread).
  std::expected<void, std::string> build_tray() {
    auto built = shell::Tray::build(shell::TrayServices{
        .host = &tray_host,
        .windows = &windows,
        .core = [this] { return managed.core(); },
        .request_exit = [this] { shell::request_exit(context); },
        .watch_panel_theme =
            [this] {
              panel_theme = gtk::PanelThemeWatch::start([this] {
                if (auto icon = tray()) icon->set_icon(shell::tray_shows_activity().load());
              });
            }});
    if (!built) return std::unexpected(built.error());
    std::lock_guard lock(tray_mutex);
    tray_icon = std::move(*built);
    return {};
  }
  std::unique_ptr<gtk::WebContext> web;
  gtk::DesktopNotifier notifier;
  bool build_failed = false;
};

// Makes `app` the one VANDU of the session; when another runs, this launch is handed to it and the
// process ends with its answer (0). Later launches reach `second_launch` once setup is done.
void claim_single_instance(Program& program, GApplication* app, bool held) {
  program.instance = std::make_unique<gtk::SingleInstance>(app, held);
  program.context.after_setup = [instance = program.instance.get()](shell::ShellContext& context) {
    instance->on_second_launch([&context](std::vector<std::string> args, std::string cwd) {
      shell::second_launch(context, args, cwd);
    });
  };
}

std::expected<std::shared_ptr<mc::Core>, std::string> start_program_core(const Program& program, bool desktop = true,
                                                                         bool serve_endpoint = true) {
  auto key = platform::KeyFileProtection::open(platform::protection_key_folder(program.env));
  if (!key) return std::unexpected("data protection: " + key.error());
  mc::CoreOptions options;
  options.data_dir = program.data_dir;
  // The test bridge's run has no desktop: no clipboard watcher, and no loopback endpoint unless
  // asked for (`--test-bridge-endpoint`, for the browser extension's tests).
  options.serve_endpoint = serve_endpoint;
  options.start_endpoint = core::manager::capture::start_extension_endpoint;
  options.watch_clipboard = desktop;
  // The desktop's CLIPBOARD selection, asked for from the watcher's thread through the main loop.
  options.clipboard_watcher = [](std::weak_ptr<mc::Core> core) {
    return core::clipboard::spawn_clipboard_watcher(
        {.source = gtk::make_gtk_clipboard_source(), .settings_from = core, .events_to = core});
  };
  options.download_dir = core::settings::download_dir_from(program.env);
  options.protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  // The test bridge's run never acts on the machine: a finish action's sleep, hibernation, shutdown
  // or lock is only recorded.
  if (!desktop) options.power = std::make_shared<platform::RecordingPower>();
  // Nor does its torrent session leave the machine: 127.0.0.1, no DHT, discovery or port mapping.
  if (!desktop) options.torrent_session = nuvex::torrent::SessionOptions::loopback();
#ifdef VANDU_TEST_BRIDGE
  // Nor do its tool installs: the tests' release host, or none that answers.
  if (!desktop) {
    auto sources = nuvex::app::testbridge::test_bridge_tool_sources(program.args);
    if (!sources) return std::unexpected(sources.error());
    options.tool_sources = std::move(*sources);
    // Its downloads trust the tests' CA file (`--ca-file`, a bundle that may hold the account
    // stand-in's authority and a test server's) in place of the system's roots.
    if (auto ca = nuvex::app::testbridge::test_bridge_account_service(program.args, {}).ca_file) {
      options.tls_build = engine::http::engine_tls_build(*ca);
    }
  }
#endif
  return mc::start_core(std::move(options));
}

// `--recover-database`: before the start, the damaged database is kept aside and what can still
// be read is copied into a new one; the launch ends when that cannot be done (another VANDU runs
// on the data folder, say), and otherwise starts as usual with the new database.
void recover_database_or_end(const Program& program) {
  auto key = platform::KeyFileProtection::open(platform::protection_key_folder(program.env));
  auto done = key ? mc::recover_data_folder_database(program.data_dir,
                                                     std::make_shared<platform::KeyFileProtection>(std::move(*key)),
                                                     std::chrono::system_clock::now())
                  : std::expected<std::string, std::string>(std::unexpected("data protection: " + key.error()));
  if (!done) {
    log::error(shell::kLogTarget, "database not recovered: " + done.error());
    std::fprintf(stderr, "vandu: the database was not recovered: %s\n", done.error().c_str());
    end_process(kFailedStart);
  }
  std::printf("%s\n", done->c_str());
  std::fflush(stdout);
}

gboolean on_quit_signal(gpointer data) {
  auto* program = static_cast<Program*>(data);
  log::info(shell::kLogTarget, "quit signal received");
  shell::request_exit(program->context);
  return G_SOURCE_CONTINUE;
}

// A web window of the program: its page reaches the commands and events, its close request goes
// to the window-event handler.
std::shared_ptr<gtk::WebWindow> program_window(Program& program, const gtk::WindowShape& shape) {
  return gtk::WebWindow::create(
      program.host, *program.web, shape, program.opener,
      [p = &program](const std::string& label) {
        if (auto window = p->host.window(label)) shell::save_window_state(p->window_state, *window);
        return shell::on_window_event(p->context, {label, shell::WindowEventKind::CloseRequested}) ==
               shell::CloseDecision::Refuse;
      },
      gtk::PageBridge{program.app, &program.page_events});
}

// The main window built again from its configuration, after its release (main thread).
std::expected<std::shared_ptr<host::AppWindow>, std::string> build_main_window(Program& program) {
  auto built = host::call_on_main(program.host, [&program]() -> std::expected<std::shared_ptr<host::AppWindow>, std::string> {
    if (!program.web) return std::unexpected(std::string("the web context is not there yet"));
    auto window = program_window(program, gtk::main_window_shape());
    if (!window->gtk_window()) return std::unexpected(std::string("the window could not be built"));
    program.host.add_window(window);
    return std::shared_ptr<host::AppWindow>(window);
  });
  if (!built) return std::unexpected(std::string("the event loop has ended"));
  return std::move(*built);
}

// Test builds: `--main-release-delay-ms N` shortens the minute before the hidden main window goes.
std::optional<std::chrono::milliseconds> release_delay_flag(const std::vector<std::string>& args) {
#ifdef VANDU_TEST_BUILD
  auto flag = std::ranges::find(args, std::string("--main-release-delay-ms"));
  if (flag != args.end() && std::next(flag) != args.end()) {
    try {
      return std::chrono::milliseconds(std::stoul(*std::next(flag)));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
#else
  (void)args;
#endif
  return std::nullopt;
}

std::unique_ptr<shell::MainWindowRelease> make_main_release(Program& program) {
  shell::MainWindowReleaseOptions options;
  if (auto delay = release_delay_flag(program.args)) options.release_delay = *delay;
  options.host = &program.host;
  options.flags = &program.windows.main_flags();
  options.build_main = [p = &program] { return build_main_window(*p); };
  options.apply_material = [p = &program](host::AppWindow&) {
    if (auto core = p->managed.core()) {
      auto settings = core->settings();
      p->host.run_on_main([appearance = settings.appearance] {
        gtk::apply_window_theme(appearance.window_material, appearance.theme);
      });
    }
  };
  options.remember_geometry = [p = &program](host::AppWindow& w) { p->main_place.remember_main_window_geometry(w); };
  options.restore_geometry = [p = &program](host::AppWindow& w) { p->main_place.restore_main_window_geometry(w); };
  options.save_state = [p = &program](host::AppWindow& w) { shell::save_window_state(p->window_state, w); };
  return std::make_unique<shell::MainWindowRelease>(std::move(options));
}

void on_startup(GApplication*, gpointer data) {
  auto* program = static_cast<Program*>(data);
  // Before the first web view, whose web process takes the caret's blinking as it starts.
  gtk::settle_caret_blink(gtk::views_draw_in_software(gtk::views_composite(), gtk::views_gl_renderer()));
  program->web = std::make_unique<gtk::WebContext>(program->data_dir, std::move(*program->pages));
  program->host.add_window(program_window(*program, gtk::main_window_shape()));
  program->host.set_window_factory(
      [program](const host::WindowBuild& build) -> std::expected<std::shared_ptr<gtk::WebWindow>, std::string> {
        auto window = program_window(*program, gtk::window_shape(build));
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
  nuvex::curl::initialise_global();
  auto program = std::make_unique<Program>();
  program->args.assign(argv, argv + argc);
#ifdef VANDU_TEST_BRIDGE
  // A test's copy of this build plays another release.
  if (auto version = nuvex::app::testbridge::test_bridge_app_version_flag(program->args)) {
    nuvex::app::update::set_test_running_version(*version);
  }
#endif
  // `--version`: the version alone on standard output (the update package checks it).
  if (std::ranges::find(program->args, std::string("--version")) != program->args.end()) {
    std::printf("%s\n", nuvex::app::update::running_version().c_str());
    std::fflush(stdout);
    return 0;
  }
  shell::set_launched_hidden(shell::is_hidden_start(program->args));

  program->data_dir = platform::app_data_dir(program->env, platform::program_dir());
  int crash_fd = start_logging(program->data_dir);
  log::info(shell::kLogTarget, "VANDU " + nuvex::app::update::running_version() + " starting");
  log::flush();  // the file keeps info lines until a warning or a flush; the start is worth one
  shell::install_crash_hook(crash_fd);
  if (std::ranges::find(program->args, std::string("--recover-database")) != program->args.end()) {
    recover_database_or_end(*program);
  }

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
  context.env = &program->env;
  context.notifier = &program->notifier;
  context.windows = &program->reaction_windows;
  context.launch_args = program->args;
  context.start_core = [p = program.get()] { return start_program_core(*p); };
  // The Core's part of the exit: the downloads saved and paused, the endpoint stopped, the store
  // checkpointed (`Core::shutdown`), on the quit paths and the quit signals alike.
  context.shutdown_core = [](mc::Core& core) { core.shutdown(); };
  context.build_tray = [p = program.get()] { return p->build_tray(); };
  context.update_tray_tooltip = [p = program.get()](std::size_t count, std::uint64_t speed, bool changed) {
    if (auto tray = p->tray()) tray->update_tooltip(count, speed, changed);
  };
  context.tray_shown_somewhere = [p = program.get()] { return p->tray_host.tray_is_shown_somewhere(); };
  context.apply_window_look = [](const core::settings::Settings& s) {
    gtk::apply_window_theme(s.appearance.window_material, s.appearance.theme);
  };
  // The host registered with the browsers at every start, for this process's user and data folder.
  context.register_native_host = [] {
    app::integration::register_native_host_task(app::integration::process_integration_site());
  };
  // The relay's service loop runs for the whole run, beside the Core.
  context.start_relay_loop = true;
  program->main_release = make_main_release(*program);
  context.schedule_main_window_release = [p = program.get()] { p->main_release->schedule_main_window_release(); };
  context.restore_main_window_geometry = [p = program.get()](host::AppWindow& window) {
    p->main_place.restore_main_window_geometry(window);
  };

#ifdef VANDU_TEST_BRIDGE
  if (auto address = nuvex::app::testbridge::test_bridge_flag(program->args)) {
    // The phone's outbox of the tests' simulated phone, in place of the cable.
    if (auto outbox = nuvex::app::testbridge::use_test_bridge_relay_outbox(program->args); !outbox) {
      std::fprintf(stderr, "vandu: %s\n", outbox.error().c_str());
      end_process(kFailedStart);
    }
    // Update packages of the tests' own feeds are signed with the tests' own key.
    if (auto key_file = nuvex::app::testbridge::test_bridge_update_key_flag(program->args)) {
      auto key = platform::read_whole_file(*key_file);
      if (!key) {
        std::fprintf(stderr, "vandu: --update-key %s: cannot be read\n", key_file->c_str());
        end_process(kFailedStart);
      }
      nuvex::app::update::set_test_update_key(nuvex::app::update::minisign_text_as_base64(*key));
    }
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
    // Without GTK the one instance is a plain application.
    GApplication* bridge_app =
        g_application_new(test_bridge_application_id(program->data_dir).c_str(), static_cast<GApplicationFlags>(0));
    claim_single_instance(*program, bridge_app, false);
    int status = 0;
    if (!program->instance->claim(program->args, status)) end_process(status);
    run.context = context;
    run.restart = [p = program.get()] { p->restart(); };
    run.context.account_service = nuvex::app::testbridge::test_bridge_account_service(program->args, context.account_service);
    run.context.start_core = [p = program.get()] {
      return start_program_core(*p, false, nuvex::app::testbridge::test_bridge_endpoint_flag(p->args));
    };
    // No display: no tray, no toolkit theme.
    run.context.build_tray = {};
    run.context.tray_shown_somewhere = {};
    run.context.apply_window_look = {};
    // The bridge's windows are its own: the desktop's main window is never released or placed.
    run.context.schedule_main_window_release = [] {};
    run.context.restore_main_window_geometry = [](host::AppWindow&) {};
    run.context.notifier = nullptr;  // the desktop is not the tests': nothing is shown
    end_process(nuvex::app::testbridge::run_test_bridge(std::move(run)));
  }
#endif

  // The system commands' desktop: the clipboard and file drags on GTK, quitting through the one
  // exit; the machine's profile asks the power profiles' cached state for the battery saver.
  program->app->system_state().set_desktop(std::make_shared<gtk::GtkDesktop>(
      program->host, [p = program.get()] { shell::shutdown_and_exit(shell::shutdown_plan(p->context)); }));
  platform::SystemProfileSources profile;
  profile.battery_saver = [watch = gtk::PowerSaverWatch::start()] { return watch->battery_saver(); };
  program->app->system_state().set_profile_sources(std::move(profile));

  // Windows are placed (the mini window, the drop zone, the pulse in the corner) only on X11: with
  // an X server at hand (XWayland too) it is preferred. GDK_BACKEND still decides when set.
  const char* display = std::getenv("DISPLAY");
  if (display && *display) gdk_set_allowed_backends("x11,*");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(sig, on_quit_signal, program.get());
  g_signal_connect(program->host.application(), "startup", G_CALLBACK(on_startup), program.get());
  g_signal_connect(program->host.application(), "activate", G_CALLBACK(on_activate), program.get());
  // The one instance registers here; as the first VANDU of the session it starts up (setup) now.
  claim_single_instance(*program, G_APPLICATION(program->host.application()), true);
  if (int status = 0; !program->instance->claim(program->args, status)) end_process(status);

  int code = program->host.run();
  // The last place and size of every tracked window still there; no release waits any more.
  program->main_release->stop();
  for (const auto& label : program->host.window_labels()) {
    if (auto window = program->host.window(label)) shell::save_window_state(program->window_state, *window);
  }
  log::info(shell::kLogTarget, "event loop ended", {{"code", std::to_string(code)}});
  // The process ends here without unwinding: a shutdown left behind after its limit may still hold
  // the Core on its thread.
  end_process(code);
}
