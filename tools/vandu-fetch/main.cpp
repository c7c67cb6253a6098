// vandu-fetch: downloads one HTTP(S) or FTP(S) file through the engine's segmented transfer and prints a
// progress line once a second. With --stop-after it pauses at that share and writes the resume
// state; with --resume-state it continues from the state in that file (and writes it as soon as the
// first answer has fixed the part file, then at each checkpoint, so a killed run resumes its own
// part file from its last checkpoint). --one-piece probes the link and fetches it over one
// connection through the opening request alone; both keep the retry rule of the first contact.
// An .m3u8 or .mpd address is a stream: its segments are fetched by the stream job and joined,
// remuxed into MP4 by ffmpeg unless --no-remux; --variant picks the HLS variant or DASH
// representation. --relay offers the download to a paired phone: it signs in to the account service,
// runs the relay's service loop, waits for a paired phone (confirming the code with
// --approve-pairing, else on the terminal) and prints this computer's and the phone's bytes each
// second.
//
//   vandu-fetch http://127.0.0.1:8080/file.bin -d /tmp/out -c 8 --limit 1M --conflict overwrite
//       --checksum sha256:0123... --proxy socks5://127.0.0.1:1080
//   vandu-fetch ftp://127.0.0.1:2121/file.bin -d /tmp/out -c 8 --ca-file ca.pem (ftps: explicit TLS)
//   vandu-fetch http://127.0.0.1:8080/hls/master.m3u8 -d /tmp/out -c 8 --variant height:720
//   vandu-fetch https://127.0.0.1:8443/slow/f.bin -d /tmp/out -c 2 --ca-file ca.pem --relay
//       --relay-service https://127.0.0.1:9443 --relay-key KEY --relay-ca-file ca.pem --email E
//       --password-file F --relay-outbox http://127.0.0.1:9000 --approve-pairing
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/platform/secret_line.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/transfer/source_kinds.hpp"
#include "tools/vandu-fetch/one_piece_download.hpp"
#include "tools/vandu-fetch/options.hpp"
#include "tools/vandu-fetch/progress_line.hpp"
#include "tools/vandu-fetch/relay_fetch.hpp"
#include "tools/vandu-fetch/state_file.hpp"
#include "tools/vandu-fetch/stream_fetch.hpp"

namespace {

using namespace nuvex;
using namespace nuvex::engine;
namespace fetch = nuvex::tools::fetch;

// How this program trusts a server's certificate: the next step an untrusted one's text names.
constexpr std::string_view kTrustHint = "with --ca-file";

struct Options {
  std::string url;
  std::string dir = ".";
  std::string name;
  std::string limit = "0";
  std::string checksum;
  std::string conflict = "rename";
  std::string proxy = "system";
  bool no_server_time = false;
  bool one_piece = false;
  std::optional<unsigned> connections;  // -c; else the saved run's count; else 1
  std::optional<double> stop_after;  // percent
  std::optional<std::string> state_file;
  std::vector<std::string> mirrors;
  std::optional<std::string> ca_file;
  std::optional<unsigned> retries;
  unsigned checkpoint_ms = 1000;
  bool quiet = false;
  bool stats = false;
  std::string variant = "best";
  bool no_remux = false;
  bool relay = false;
  fetch::RelayFetch relay_options;
};


int fail(const records::EngineError& error) {
  std::fprintf(stderr, "vandu-fetch: %s\n", records::short_text(error).c_str());
  return 1;
}

// Prints each retry the job announces ("... — retrying in 4 s (2 of 10)") until it is destroyed.
class RetryLines {
 public:
  explicit RetryLines(const core::JobHandle& job) {
    auto events = job.events();
    if (!events) return;
    printer_ = std::jthread([events = std::move(*events)](std::stop_token stop) mutable {
      while (auto e = events.recv(stop)) {
        if (auto* r = std::get_if<core::job_event::Retrying>(&*e)) {
          std::fprintf(stderr, "vandu-fetch: %s\n", core::retrying_text(*r).c_str());
        }
      }
    });
  }

 private:
  std::jthread printer_;
};

// Whether the run is a stream's: its address names a playlist or manifest, or the saved state is
// a stream's.
bool is_stream_run(const Options& o) {
  if (o.state_file) {
    auto read = fetch::read_state(*o.state_file);
    if (read && *read) return (*read)->state.kind == records::ResumeKind::Media;
  }
  return fetch::is_stream_address(o.url);
}

int run_stream(const Options& o) {
  auto variant = fetch::parse_variant(o.variant);
  if (!variant) {
    std::fprintf(stderr, "vandu-fetch: %s\n", variant.error().c_str());
    return 2;
  }
  auto proxy = fetch::parse_proxy(o.proxy);
  if (!proxy) return fail(proxy.error());
  fetch::StreamFetch s;
  s.url = o.url;
  s.dir = o.dir;
  if (!o.name.empty()) s.name = o.name;
  s.conflict = o.conflict;
  s.proxy = *proxy;
  s.connections = o.connections;
  s.variant = *variant;
  s.remux = !o.no_remux;
  s.stop_after = o.stop_after;
  if (o.state_file) s.state_file = *o.state_file;
  if (o.ca_file) s.ca_file = *o.ca_file;
  s.retries = o.retries;
  s.quiet = o.quiet;
  return fetch::run_stream_fetch(s);
}

// Probe, then the whole file over one connection through the opening request; both under the
// retry rule of the segmented mode's first contact.
int run_one_piece(const Options& o, const std::shared_ptr<core::Engine>& engine, const records::DownloadRequest& request) {
  const auto created = core::JobHandle::create(request.url, core::JobKind::Http, 0);
  const RetryLines retries(*created.job);
  auto info = fetch::probe_one_piece(engine, request, *created.job);
  if (!info) return fail(info.error());
  std::fprintf(stderr, "probe: %s, %s, %s, ranges %s\n", info->final_url.c_str(), info->file_name.c_str(),
               info->total ? fetch::human_bytes(double(*info->total)).c_str() : "size unknown", info->ranged ? "yes" : "no");
  auto done = fetch::download_one_piece(engine, request, *created.job, [&](const fetch::Progress& p) {
    if (o.quiet) return;
    const double seconds = std::chrono::duration<double>(p.elapsed).count();
    const std::string speed = fetch::human_bytes(seconds > 0 ? double(p.received) / seconds : 0) + "/s";
    if (p.total) {
      std::fprintf(stderr, "%s / %s %s\n", fetch::human_bytes(double(p.received)).c_str(),
                   fetch::human_bytes(double(*p.total)).c_str(), speed.c_str());
    } else {
      std::fprintf(stderr, "%s, %s\n", fetch::human_bytes(double(p.received)).c_str(), speed.c_str());
    }
  });
  if (!done) return fail(done.error());
  std::printf("%s\n", done->path.c_str());
  return 0;
}

// The share of --stop-after as the bytes the transfer may take before it pauses: the share
// itself and one write block on top, since a connection held at the share drops the part of a
// block it was taking (so the saved state confirms the share). Never the whole file, so the run
// pauses rather than completes.
std::uint64_t pause_allowance(std::uint64_t total, double percent, std::uint64_t block) {
  const auto share = static_cast<std::uint64_t>(std::ceil(static_cast<double>(total) * percent / 100.0));
  const std::uint64_t allowance = share + block;
  return total == 0 ? 0 : std::min(allowance, total - 1);
}

int run(const Options& o) {
  std::optional<fetch::SavedRun> saved;
  if (o.state_file) {
    auto read = fetch::read_state(*o.state_file);
    if (!read) {
      std::fprintf(stderr, "vandu-fetch: %s\n", read.error().c_str());
      return 1;
    }
    saved = std::move(*read);
  }
  auto built = fetch::build_request(saved ? saved->state.url : o.url, std::filesystem::absolute(o.dir).string(), o.name,
                                    o.limit, o.checksum, o.conflict, !o.no_server_time);
  if (!built) return fail(built.error());
  auto proxy = fetch::parse_proxy(o.proxy);
  if (!proxy) return fail(proxy.error());
  records::DownloadRequest request = std::move(*built);
  request.mirrors = o.mirrors;
  const unsigned connections = o.connections.value_or(saved && saved->connections ? *saved->connections : 1u);
  request.connections = static_cast<std::uint8_t>(std::min(connections, 255u));

  core::EngineConfig config;
  if (o.retries) config.max_retries = *o.retries;
  config.proxy = *proxy;
  auto engine = core::Engine::create(
      config, http::engine_tls_build(o.ca_file ? std::optional<std::filesystem::path>(*o.ca_file) : std::nullopt,
                                     kTrustHint));
  if (o.one_piece) return run_one_piece(o, engine, request);
  if (o.relay) return fetch::run_relay_fetch(o.relay_options, engine, std::move(request));

  // --stop-after holds the first run at its share; a run that resumes a saved state goes on to
  // the end. Until the size is known the gate admits nothing, so no byte passes the share unseen.
  const bool stop_at_share = o.stop_after && !saved;
  std::vector<std::shared_ptr<core::Limiter>> gates;
  if (stop_at_share) {
    gates.push_back(core::Limiter::create(0));
    gates.back()->set_allowance(0);
  }
  auto job = core::start_download(engine, transfer::segmented_source_kinds(), request,
                                  saved ? std::optional(saved->state) : std::nullopt, gates);

  auto events = job->events();
  const auto tick = std::chrono::milliseconds(100);
  auto last_print = std::chrono::steady_clock::now();
  auto last_checkpoint = last_print;
  bool stopping = false;
  bool state_saved = false;
  // The gate holds every connection until the first answer gives the size; only a hold at the
  // share is the pause point (a connection held before the share was set may not have woken yet).
  std::optional<std::uint64_t> pause_at;
  while (!job->has_ended()) {
    if (events) {
      while (auto e = events->try_recv()) {
        if (auto* w = std::get_if<core::job_event::Warning>(&*e)) std::fprintf(stderr, "notice: %s\n", w->text.c_str());
        if (auto* r = std::get_if<core::job_event::Retrying>(&*e)) {
          std::fprintf(stderr, "vandu-fetch: %s\n", core::retrying_text(*r).c_str());
        }
        if (auto* p = std::get_if<core::job_event::Probed>(&*e); p && !gates.empty()) {
          if (p->info && p->info->total) {
            pause_at = pause_allowance(*p->info->total, *o.stop_after, engine->config()->write_block_size);
            gates[0]->set_allowance(pause_at);
          } else {
            std::fprintf(stderr, "notice: the size is unknown, so --stop-after cannot pause at a share\n");
            gates[0]->set_allowance(std::nullopt);
          }
        }
      }
    }
    std::this_thread::sleep_for(gates.empty() ? tick : std::chrono::milliseconds(5));
    const auto now = std::chrono::steady_clock::now();
    auto snap = job->snapshot();
    // While the first contact is still being made there is nothing to show but its retries (nor
    // after a first contact that failed).
    const bool started = snap && (snap->status == core::JobStatus::Transferring || snap->downloaded > 0);
    if (started && !o.quiet && now - last_print >= std::chrono::seconds(1)) {
      std::fprintf(stderr, "%s\n", fetch::progress_line(*snap).c_str());
      last_print = now;
    }
    // The first state is written on the first tick that has one (the first answer has fixed the
    // part file), so a process killed before its first checkpoint still resumes its own part file.
    if (o.state_file && (!state_saved || now - last_checkpoint >= std::chrono::milliseconds(o.checkpoint_ms))) {
      last_checkpoint = now;
      if (auto state = job->checkpoint(); state && *state) {
        state_saved = fetch::write_state(*o.state_file, **state, connections).has_value() || state_saved;
      }
    }
    if (!stopping && pause_at && gates[0]->holding() && gates[0]->admitted() + core::kLimiterChunk > *pause_at) {
      job->stop(core::StopReason::Pause);
      stopping = true;
    }
  }
  auto outcome = job->wait();
  if (outcome) {
    if (o.state_file) std::filesystem::remove(*o.state_file);
    auto snap = job->snapshot();
    if (o.stats && snap) {
      std::fprintf(stderr, "downloaded %llu bytes, fetched twice %llu bytes\n",
                   static_cast<unsigned long long>(snap->downloaded), static_cast<unsigned long long>(snap->refetched));
    }
    std::printf("%s\n", snap && snap->final_path ? snap->final_path->c_str() : "");
    return 0;
  }
  if (outcome.error().is(records::EngineErrorKind::Paused)) {
    auto state = job->resume_state();
    if (o.state_file && state && *state) {
      if (auto w = fetch::write_state(*o.state_file, **state, connections); !w) {
        std::fprintf(stderr, "vandu-fetch: %s\n", w.error().c_str());
        return 1;
      }
    }
    std::fprintf(stderr, "%s\n", fetch::pause_line(job->snapshot() ? std::optional(*job->snapshot()) : std::nullopt,
                                                   o.state_file.value_or(""))
                                     .c_str());
    return 3;
  }
  return fail(outcome.error());
}

}  // namespace

int main(int argc, char** argv) {
  // The job's thread still ends its run after the job has reported its end (a pause included).
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  Options o;
  CLI::App app{"Downloads one HTTP(S) file over several connections"};
  app.add_option("url", o.url, "the address (taken from the state when resuming)");
  app.add_option("-d,--dir", o.dir, "destination folder");
  app.add_option("-n,-o,--name", o.name, "file name instead of the server's");
  app.add_option("-l,--limit", o.limit, "speed limit in bytes a second: 500k, 1M, 2Mi (0: none)");
  app.add_option("--checksum", o.checksum, "expected digest: md5:HEX, sha1:HEX or sha256:HEX");
  app.add_option("--conflict", o.conflict, "when the name is taken: rename, overwrite or fail");
  app.add_option("--proxy", o.proxy, "none, system, http://host:port or socks5://host:port");
  app.add_flag("--no-server-time", o.no_server_time, "keep the local time as the file's modification time");
  app.add_flag("--one-piece", o.one_piece, "probe, then fetch over one connection without the segmented transfer");
  app.add_option("-c,--connections", o.connections, "connections (a resumed run keeps the count it saved)")
      ->check(CLI::Range(1u, 255u));
  std::string stop_after;
  app.add_option("--stop-after", stop_after,
                 "pause at this share, e.g. 40%, and write the resume state (first run only: a resumed run completes)");
  app.add_option("--resume-state", o.state_file, "the resume state file: read at start, checkpointed while running");
  app.add_option("-m,--mirror", o.mirrors, "a mirror of the same file (repeatable)");
  app.add_option("--ca-file", o.ca_file, "trust this CA file for HTTPS");
  app.add_option("--retries", o.retries, "retry limit");
  app.add_option("--checkpoint-ms", o.checkpoint_ms, "checkpoint interval");
  app.add_flag("-q,--quiet", o.quiet, "no progress line");
  app.add_option("--variant", o.variant, "a stream's variant: best, height:N or index:N (give it again to resume)");
  app.add_flag("--no-remux", o.no_remux, "save a stream's tracks as downloaded, without ffmpeg");
  app.add_flag("--stats", o.stats, "at the end, the bytes downloaded and the bytes fetched twice (on stderr)");
  auto* relay = app.add_flag("--relay", o.relay, "offer the download to a paired phone (signs in, pairs, then downloads)");
  fetch::RelayFetch& r = o.relay_options;
  app.add_option("--relay-service", r.service, "the account service's base URL")->needs(relay);
  app.add_option("--relay-key", r.api_key, "its public API key")->needs(relay);
  app.add_option("--relay-ca-file", r.service_ca, "trust this CA file for the account service")->needs(relay);
  app.add_option("--email", r.email, "the account's e-mail")->needs(relay);
  std::string password_file;
  app.add_option("--password-file", password_file, "a file whose first line is its password (- for standard input)")
      ->needs(relay);
  app.add_option("--relay-outbox", r.outbox, "a simulated phone's outbox (loopback http) in place of the cable")->needs(relay);
  app.add_option("--relay-package", r.package, "the phone app's package id in place of the build's")->needs(relay);
  app.add_option("--relay-staging", r.staging, "the private folder for staged chunks (default: one made for the run)")
      ->needs(relay);
  app.add_option("--phone-wait", r.phone_wait_secs, "seconds to wait for a usable paired phone")->needs(relay);
  app.add_flag("--approve-pairing", r.approve_pairing, "confirm the pairing code here without asking")->needs(relay);
  CLI11_PARSE(app, argc, argv);
  r.quiet = o.quiet;
  if (o.relay && (r.service.empty() || r.api_key.empty() || r.email.empty() || password_file.empty())) {
    std::fprintf(stderr, "vandu-fetch: --relay needs --relay-service, --relay-key, --email and --password-file\n");
    return 2;
  }
  if (o.relay) {
    auto password = nuvex::platform::read_secret_line(password_file);
    if (!password) {
      std::fprintf(stderr, "vandu-fetch: no password in %s\n", password_file.c_str());
      return 2;
    }
    r.password = std::move(*password);
  }
  if (o.relay && (o.one_piece || o.state_file || !stop_after.empty())) {
    std::fprintf(stderr, "vandu-fetch: --relay runs a whole download: no --one-piece, --resume-state or --stop-after\n");
    return 2;
  }
  if (!stop_after.empty()) {
    if (stop_after.back() == '%') stop_after.pop_back();
    try {
      o.stop_after = std::stod(stop_after);
    } catch (...) {
      std::fprintf(stderr, "vandu-fetch: --stop-after takes a percentage such as 40%%\n");
      return 2;
    }
    if (!o.state_file) {
      std::fprintf(stderr, "vandu-fetch: --stop-after needs --resume-state FILE\n");
      return 2;
    }
  }
  if (o.url.empty() && !o.state_file) {
    std::fprintf(stderr, "vandu-fetch: give a URL or --resume-state\n");
    return 2;
  }
  return is_stream_run(o) ? run_stream(o) : run(o);
}
