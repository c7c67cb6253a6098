/*
 * Reads the run's settings from the argument list, then joins the shell, its virtual windows and
 * the bridge server in one long-lived object and runs the loop until the exit. Setup comes before
 * the server, so a page that connects finds the shell built. Window changes, opened addresses and
 * the end of a device registration all leave as control frames through one server pointer, which
 * is read and set under a mutex. While that pointer is still null such frames are dropped, and the
 * snapshot given to a new control connection makes up for the windows.
 */
#include "app/testbridge/test_bridge.hpp"

#include <glib-unix.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "app/account/devices.hpp"
#include "app/commands/system/desktop.hpp"
#include "app/host/queued_dialogs.hpp"
#include "app/host/recording_opener.hpp"
#include "app/shell/log_target.hpp"
#include "app/shell/setup.hpp"
#include "app/shell/shell_app.hpp"
#include "app/shell/update_install_host.hpp"
#include "app/shell/window_manager.hpp"
#include "app/shell/window_manager_reactions.hpp"
#include "app/testbridge/bridge_request.hpp"
#include "app/testbridge/loop_host.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::testbridge {
namespace {

// The value after `name` among the arguments.
std::optional<std::string> flag_value(const std::vector<std::string>& args, std::string_view name) {
  // The first occurrence counts, and a flag that is the last argument has no value and reads as
  // absent.
  auto flag = std::ranges::find(args, name);
  if (flag == args.end() || std::next(flag) == args.end()) return std::nullopt;
  return *std::next(flag);
}

constexpr int kFailedStart = 101;
constexpr std::string_view kFlag = "--test-bridge=";

// Reports to both the log and standard error and returns the exit code, so that a caller can end
// with `return fail(...)`.
int fail(const std::string& message) {
  log::error(shell::kLogTarget, message);
  std::fprintf(stderr, "%s\n", message.c_str());
  return kFailedStart;
}

// GLib calls this from the main loop and not inside the signal handler itself, so logging and
// taking locks are allowed here. G_SOURCE_CONTINUE keeps the source installed, so a second signal
// is handled too. The data must be the ShellContext given at registration.
gboolean on_quit_signal(gpointer data) {
  log::info(shell::kLogTarget, "quit signal received");
  shell::request_exit(*static_cast<shell::ShellContext*>(data));
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::optional<std::string> test_bridge_flag(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg.starts_with(kFlag)) return arg.substr(kFlag.size());
  }
  return std::nullopt;
}

bool test_bridge_endpoint_flag(const std::vector<std::string>& args) {
  return std::ranges::find(args, std::string_view("--test-bridge-endpoint")) != args.end();
}

std::optional<std::string> test_bridge_update_key_flag(const std::vector<std::string>& args) {
  return flag_value(args, "--update-key");
}

std::optional<std::string> test_bridge_app_version_flag(const std::vector<std::string>& args) {
  return flag_value(args, "--app-version");
}

account::AccountService test_bridge_account_service(const std::vector<std::string>& args,
                                                    account::AccountService built_in) {
  // The service is taken by value, so each flag overwrites one field of this copy and an absent
  // flag leaves the built-in value.
  if (auto url = flag_value(args, "--account-service")) built_in.endpoint = *url;
  if (auto key = flag_value(args, "--account-key")) built_in.api_key = *key;
  if (auto ca = flag_value(args, "--ca-file")) built_in.ca_file = *ca;
  return built_in;
}

std::expected<video::releases::ToolSources, std::string> test_bridge_tool_sources(const std::vector<std::string>& args) {
  const std::string host = flag_value(args, "--tool-release-host").value_or(std::string(kNoToolReleaseHost));
  std::optional<std::filesystem::path> ca;
  if (auto file = flag_value(args, "--tool-release-ca")) ca = *file;
  auto sources = video::releases::with_release_host(video::releases::ToolSources{}, host, std::move(ca));
  // Either failure names its flag and the value used, which is the closed-port default when the
  // flag was not given.
  if (!sources) return std::unexpected("--tool-release-host " + host + ": " + sources.error());
  const std::string sponsorblock = flag_value(args, "--sponsorblock-url").value_or(std::string(kNoToolReleaseHost));
  // Builds on the sources of the step before, so the release host set there is carried along.
  auto with_service = video::releases::with_sponsorblock_url(std::move(*sources), sponsorblock, std::nullopt);
  if (!with_service) return std::unexpected("--sponsorblock-url " + sponsorblock + ": " + with_service.error());
  return with_service;
}

std::expected<std::pair<std::string, std::uint16_t>, std::string> split_address(const std::string& address) {
  // The last colon splits the text, so the colons of a bracketed IPv6 host stay in the host:
  // `[::1]:8080` splits into `[::1]` and `8080`. A colon in first place means an empty host and is
  // refused.
  auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::unexpected("not HOST:PORT: " + address);
  std::string port_text = address.substr(colon + 1);
  // The order of the tests matters: at most five digits and nothing else are left when std::stoul
  // runs, so it can neither throw nor overflow. `65535` passes, `65536` is refused by the last
  // test and `080800` by its length.
  if (port_text.empty() || port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(port_text) > 65535) {
    return std::unexpected("not a port: " + port_text);
  }
  std::string host = address.substr(0, colon);
  // The brackets only separate an IPv6 host from its port, so `[::1]` becomes `::1`.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return std::pair{host, static_cast<std::uint16_t>(std::stoul(port_text))};
}

// What runs until the process ends. It is never freed: the program ends with `_Exit` once the
// loop is over, while a shutdown left behind may still hold the Core.
struct Running {
  // The control connections hear every change of a virtual window once the server is up.
  std::mutex server_mutex;  // "test bridge server lock"
  // Null until the server has started; read and written only under server_mutex, because the
  // device registration uses it from a thread of its own. It is declared before the loop, whose
  // observer reads it.
  BridgeServer* server_up = nullptr;
  LoopHost loop{[this](std::string_view change, const std::string& label, const std::string& route) {
    std::lock_guard lock(server_mutex);
    if (server_up) server_up->broadcast_control(window_frame(change, label, route));
  }};
  host::PageEvents pages{loop};
  shell::ManagedState managed;
  // The desktop is not the tests': files and folders the pages open are only recorded, and
  // dialogs take the answers the test queued.
  host::RecordingOpener opener;
  host::QueuedDialogs dialogs;
  shell::WindowManager windows{shell::WindowManagerOptions{.host = &loop, .pages = &pages}};
  shell::WindowManagerReactions reaction_windows{windows};
  shell::ShellContext context;
  std::function<void()> restart;
  // The restart function is looked up when it is called, because run_test_bridge fills it in only
  // after this object has been constructed.
  shell::UpdateInstallHost install_host{{.pages = &pages, .host = &loop, .restart = [this] {
                                           if (restart) restart();
                                         }}};
  std::shared_ptr<shell::ShellApp> app = std::make_shared<shell::ShellApp>(
      shell::ShellServices{.managed = &managed,
                           .opener = &opener,
                           .windows = &windows,
                           .dialogs = &dialogs,
                           .request_exit = [this] { shell::request_exit(context); },
                           .install_host = &install_host});
  std::unique_ptr<BridgeServer> server;
};

int run_test_bridge(TestBridgeRun run) {
  auto where = split_address(run.address);
  if (!where) return fail("test bridge: " + where.error());

  // The lambdas below keep this plain pointer, and the signal sources keep the address of its
  // context; both rely on the object staying alive until the process ends.
  auto* running = new Running;
  shell::ShellContext& context = running->context;
  // The whole context is replaced here, so the fields the run supplies must be set after this line
  // or the move would overwrite them.
  context = std::move(run.context);
  running->restart = std::move(run.restart);
  context.host = &running->loop;
  context.pages = &running->pages;
  context.managed = &running->managed;
  context.windows = &running->reaction_windows;
  // The main window of the configuration, as a virtual window.
  running->loop.windows().add(
      host::WindowBuild{"main", "main", "", host::WindowLook{"VANDU", {1200, 760}, {0, 0}, true, false, false, false}});
  auto built = shell::setup_app(context, true);
  if (!built) return fail("error while building VANDU: " + built.error());
  // No display: the clipboard is kept in memory and drags are only recorded; quitting is the one
  // exit, as in a window.
  running->app->system_state().set_desktop(std::make_shared<commands::system::MemoryDesktop>(
      [&context] { shell::shutdown_and_exit(shell::shutdown_plan(context)); }));

  BridgeOptions options;
  options.address = where->first;
  options.port = where->second;
  options.token = new_bridge_token();
  options.files = std::move(run.files);
  options.app = running->app;
  options.main = &running->loop;
  options.events = &running->pages;
  // A new control connection learns here of the windows opened before it, the main one included,
  // which was added while server_up was null. A visible window gives two frames, "opened" and then
  // "shown"; one whose visibility is not known counts as hidden. A label whose window can no
  // longer be found is skipped.
  options.control.snapshot = [running] {
    std::vector<std::string> frames;
    for (const auto& label : running->loop.windows().window_labels()) {
      auto window = running->loop.windows().recorded(label);
      if (!window) continue;
      frames.push_back(window_frame("opened", label, window->build().route));
      if (window->visible().value_or(false)) frames.push_back(window_frame("shown", label, window->build().route));
    }
    return frames;
  };
  options.control.queue_dialog_answer = [running](json::Value answer) { running->dialogs.queue(std::move(answer)); };
  options.control.register_device = [running] {
    auto done = [running] {
      // Without an account nothing is registered, yet the frame below is still sent, so a waiting
      // test goes on. The lock is taken only after the registration, so that window changes need
      // not wait for it.
      if (auto account = running->managed.account()) account::register_device(*account);
      std::lock_guard lock(running->server_mutex);
      if (running->server_up) running->server_up->broadcast_control(R"({"account":"device registered"})");
    };
    // When the thread cannot be started, the warning is all that happens and no frame follows.
    if (auto started = concurrency::spawn_detached("bridge-device", shell::kLogTarget, std::move(done)); !started) {
      log::warn(shell::kLogTarget, "device registration not started", {{"error", started.error().message}});
    }
  };
  // A web address the program opens goes to the tests instead, who play the browser.
  running->opener.observe_urls([running](const std::string& url) {
    std::lock_guard lock(running->server_mutex);
    // The address is quoted as a JSON string, so a quote or backslash in it cannot break the
    // frame.
    if (running->server_up) running->server_up->broadcast_control("{\"opened\":" + json::quoted(url) + "}");
  });
  // Copied before the options are moved into the server, because the line printed below still
  // needs it.
  std::string token = options.token;
  auto server = BridgeServer::start(std::move(options));
  if (!server) return fail("test bridge: " + server.error());
  running->server = std::move(*server);
  {
    std::lock_guard lock(running->server_mutex);
    // Published only once the server has started; from here on the observers broadcast instead of
    // dropping their frames.
    running->server_up = running->server.get();
  }

  for (int sig : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(sig, on_quit_signal, &context);
  // The origin comes from the running server, so with port 0 the line shows the port that was
  // really bound. A test can wait for this line, as the server is already listening.
  std::printf("test-bridge %s/ token %s\n", running->server->origin().c_str(), token.c_str());
  // Standard output is fully buffered when it is a pipe, so without the flush a reader might not
  // see the line until the program ends.
  std::fflush(stdout);
  log::info(shell::kLogTarget, "test bridge listening", {{"origin", running->server->origin()}});
  // Blocks until exit is called on the loop host, and passes on the code given there.
  return running->loop.run();
}

}  // namespace nuvex::app::testbridge
