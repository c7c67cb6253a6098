// vandu-core-harness: runs one download-manager Core without windows. Every core event is printed
// to stdout as its JSON envelope, one a line; commands come from stdin, one a line, each answered
// by one line {"reply":"<cmd>","ok":true,"result":...} or {"reply":"<cmd>","ok":false,"error":"..."}.
// Logs go to stderr and to the data folder's `logs`.
//
//   printf 'bootstrap\nwait_for itemUpdated 1\nquit\n' | vandu-core-harness --data-dir /tmp/d
//
// With --background it stands in for the desktop program started by the native host: the endpoint
// on, the data folder by the program's rule (NUVEX_DATA_DIR, else beside the program or the user's),
// stdin ignored, the settings patched by the JSON text in VANDU_HARNESS_SETTINGS before the endpoint
// opens (a patch that fails ends the run with 1 and no ipc.json), until SIGTERM or SIGINT, which run
// the Core's shutdown.
//
// Commands: bootstrap, settings, item ID ("-": the item added last), wait_for TYPE [SECONDS]
// (the oldest event of that type not yet taken, since the start; 10 s by default), ipc_port (the
// loopback endpoint's port or null), checkpoint (one run of the Core's checkpoint; the reply comes
// once its rows are written), shutdown (the Core's shutdown: jobs saved and paused, the
// endpoint stopped with its ipc.json, the database log folded in; then the harness ends with 0),
// quit (or end of input); update_settings JSON, toggle_speed_limiter, export_settings PATH, import_settings
// PATH, export_list PATH, import_list PATH (the number added), export_diagnostics PATH (files written 0600 through a temporary sibling);
// add URL [QUEUE] (a new item, as the add paths build it), start_items ID..., pause_items ID...,
// pause_all, resume_all, redownload ID ("-" again the item added last), delete_items [--files]
// [--permanent] ID... (into the trash, or for good), remove_deleted_files (the number removed),
// item_details ID (null for an unknown id), restore_items ID...; start_queue Q, stop_queue Q,
// upsert_queue JSON (a queue in its view form), delete_queue Q, move_in_queue DELTA ID...,
// assign_to_queue Q|none ID..., upsert_category JSON, delete_category C; the capture flow:
// add_stream JSON, open_batch JSON, batch_from_pattern P, get_batch ID, confirm_batch JSON,
// cancel_batch ID, add_torrent JSON, open_video_url URL, get_video ID, confirm_video JSON, cancel_video ID,
// add_url URL [SOURCE], get_capture ID, reprobe_capture ID [USER [PASS]], confirm_capture JSON,
// confirm_silently ID (the file name), cancel_capture ID, add_copied_links URL...; probe_video URL
// [CONTEXT-JSON] (the page's probe as JSON, the cache answering repeats); the site grabber:
// start_grabber JSON ({"projectId", "name", "config"}), stop_grabber ID, delete_grabber_project ID,
// grabber_projects (the run reports as `grabber` events); the tools window's media jobs:
// media_inspect PATH..., media_plan JSON, media_start JSON (a request; its jobs report as
// `mediaJob` events, which wait_for mediaJob follows), media_jobs, media_cancel ID, media_clear.
// --grabber-host HOST:PORT:ADDRESS (again for more) answers a host name of the grabber's requests from the list instead of the resolver.
//
// add_torrent puts a torrent item in the list that downloads through the Core's torrent session;
// its progress events carry the status ("connecting" while the metadata comes, then
// "downloading") and the peers (`connections`, detail "N peers"). --torrent-loopback keeps that
// session on 127.0.0.1 (no DHT, local discovery or port mapping), as the tests and the benchmark
// want.
//
// --hold-finish STEP (checked, moved or stamped) holds every finishing download for good after
// that step, printing {"held":"<step>","path":"<final path>"}: a crash test kills the harness there.
#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>
#include <thread>

#include <CLI/CLI.hpp>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/file_sink.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-base/platform/folders.hpp"
#include "nuvex-base/platform/power.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/manager/capture/handle_extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/data_folder.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-engine/segmented/finish_transfer.hpp"
#include "tools/vandu-core-harness/commands.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace {

using namespace nuvex;
namespace mc = nuvex::core::manager::core;

class StderrSink final : public log::Sink {
 public:
  void write(const log::Record& record) override {
    std::string line = record.target + ": " + record.body() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
};

// The settings patch of a background run.
constexpr const char* kSettingsVariable = "VANDU_HARNESS_SETTINGS";

// Blocks the stop signals in every thread to come, so one sigwait receives them.
sigset_t block_stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

// Applies the patch from the environment; false (logged) when it is not valid.
bool apply_settings_patch(mc::Core& core) {
  const char* text = std::getenv(kSettingsVariable);
  if (text == nullptr || *text == '\0') return true;
  auto patch = json::parse(text);
  if (!patch) {
    std::fprintf(stderr, "vandu-core-harness: %s is not JSON: %s\n", kSettingsVariable, patch.error().message().c_str());
    return false;
  }
  if (auto updated = core.update_settings(*patch); !updated) {
    std::fprintf(stderr, "vandu-core-harness: %s: %s\n", kSettingsVariable, updated.error().chain().c_str());
    return false;
  }
  return true;
}

// The finishing step --hold-finish names.
std::optional<engine::segmented::FinishStep> finish_step_named(const std::string& name) {
  using engine::segmented::FinishStep;
  if (name == "checked") return FinishStep::Checked;
  if (name == "moved") return FinishStep::Moved;
  if (name == "stamped") return FinishStep::Stamped;
  return std::nullopt;
}

// Every finish reaching `step` prints where it is held and waits until the process is killed.
void hold_finishes_at(engine::segmented::FinishStep step, const std::string& name,
                      tools::core_harness::EventLog& events) {
  engine::segmented::set_finish_step_observer(
      [step, name, &events](engine::segmented::FinishStep reached, const std::filesystem::path& path) {
        if (reached != step) return;
        events.print("{\"held\":" + json::quoted(name) + ",\"path\":" + json::quoted(path.string()) + "}");
        static std::mutex never_mutex;
        static std::condition_variable never;
        std::unique_lock lock(never_mutex);
        never.wait(lock, [] { return false; });
      });
}

}  // namespace

int main(int argc, char** argv) {
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  CLI::App app{"Runs one download-manager Core without windows; events and replies on stdout as JSON lines."};
  std::optional<std::string> data_dir;
  std::optional<std::string> download_dir;
  bool endpoint = false;
  bool clipboard = false;
  bool background = false;
  bool real_power = false;
  std::optional<std::string> hold_finish;
  bool recover_database = false;
  std::vector<std::string> grabber_hosts;
  bool torrent_loopback = false;
  app.add_option("--data-dir", data_dir, "data folder (default: the program's own data folder)");
  app.add_option("--download-dir", download_dir, "default download folder of default settings");
  app.add_flag("--endpoint", endpoint, "serve the loopback endpoint for the browser extension");
  app.add_flag("--clipboard", clipboard, "watch the clipboard for links");
  app.add_flag("--background", background,
               "run as the program started by the browser's host: endpoint on, stdin ignored, until SIGTERM");
  app.add_flag("--real-power", real_power,
               "finish actions really suspend, hibernate, lock or shut down (else they are only recorded)");
  app.add_option("--hold-finish", hold_finish, "hold finishing downloads for good after this step (checked, moved, stamped)");
  app.add_flag("--recover-database", recover_database,
               "before the start, keep a damaged database aside and copy what can be read into a new one");
  app.add_option("--grabber-host", grabber_hosts, "HOST:PORT:ADDRESS the grabber reaches instead of resolving HOST");
  app.add_flag("--torrent-loopback", torrent_loopback,
               "the torrent session on 127.0.0.1 only: no DHT, local discovery or port mapping");
  CLI11_PARSE(app, argc, argv);
  const auto held_step = hold_finish ? finish_step_named(*hold_finish) : std::nullopt;
  if (hold_finish && !held_step) {
    std::fprintf(stderr, "vandu-core-harness: --hold-finish: unknown step %s\n", hold_finish->c_str());
    return 2;
  }
  const sigset_t stop_signals = block_stop_signals();
  if (!background) pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);

  platform::ProcessEnvironment env;
  std::filesystem::path data = data_dir ? std::filesystem::path(*data_dir) : platform::app_data_dir(env, platform::program_dir());
  log::add_sink(std::make_shared<StderrSink>());
  if (auto file = log::open_file_log({.folder = platform::app_log_dir(data)})) {
    log::add_sink(*file);
  } else {
    std::fprintf(stderr, "log file unavailable: %s\n", file.error().c_str());
  }

  auto key = platform::KeyFileProtection::open(platform::state_home(env) / platform::kAppFolderName);
  if (!key) {
    std::fprintf(stderr, "vandu-core-harness: data protection: %s\n", key.error().c_str());
    return 1;
  }
  auto protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  if (recover_database) {
    auto recovered = mc::recover_data_folder_database(data, protection, std::chrono::system_clock::now());
    if (!recovered) {
      std::fprintf(stderr, "vandu-core-harness: the database was not recovered: %s\n", recovered.error().c_str());
      log::flush();
      return 1;
    }
    std::printf("{\"recovered\":%s}\n", json::quoted(*recovered).c_str());
    std::fflush(stdout);
  }
  mc::CoreOptions options;
  options.data_dir = data;
  options.grabber_hosts = grabber_hosts;
  options.serve_endpoint = endpoint || background;
  // A background run takes its settings patch before the endpoint opens, so the first request the
  // host forwards already meets the patched settings.
  bool patch_failed = false;
  options.start_endpoint = [background, &patch_failed](const std::shared_ptr<mc::Core>& core,
                                                        const std::filesystem::path& ipc_json)
      -> std::expected<core::endpoint::IpcServer, std::string> {
    if (background && !apply_settings_patch(*core)) {
      patch_failed = true;
      return std::unexpected(std::string(kSettingsVariable) + " not applied");
    }
    return core::manager::capture::start_extension_endpoint(core, ipc_json);
  };
  options.watch_clipboard = clipboard;
  options.download_dir = download_dir ? core::settings::fixed_download_dir(*download_dir)
                                      : core::settings::download_dir_from(env);
  options.protection = protection;
  if (!real_power) options.power = std::make_shared<platform::RecordingPower>();
  if (torrent_loopback) options.torrent_session = torrent::SessionOptions::loopback();
  auto core = mc::start_core(std::move(options));
  if (!core) {
    std::fprintf(stderr, "vandu-core-harness: %s\n", core.error().c_str());
    log::flush();
    return 1;
  }
  (*core)->arm_wake_timers();

  tools::core_harness::EventLog events;
  if (held_step) hold_finishes_at(*held_step, *hold_finish, events);
  auto listener = (*core)->subscribe();
  std::jthread pump([&](std::stop_token stop) {
    while (true) {
      auto event = listener.recv(stop);
      if (!event) {
        if (event.error().error == concurrency::WaitError::lagged) continue;
        return;
      }
      auto text = json::write_text(*event);
      if (text) {
        events.add(std::string(mc::event_type(*event)), std::move(*text));
      } else {
        log::warn("vandu_core_harness", "event not printable", {{"error", text.error().message()}});
      }
    }
  });

  if (background) {
    if (patch_failed) {
      (*core)->shutdown();
      pump.request_stop();
      pump.join();
      log::flush();
      return 1;
    }
    int signal = 0;
    sigwait(&stop_signals, &signal);
    (*core)->shutdown();
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!tools::core_harness::run_command(line, **core, events)) break;
    }
  }
  pump.request_stop();
  pump.join();
  log::flush();
  return 0;
}
