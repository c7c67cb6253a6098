// vandu-fetch: downloads one HTTP(S) file through the engine's segmented transfer and prints a
// progress line once a second. With --stop-after it pauses at that share and writes the resume
// state; with --resume-state it continues from the state in that file (and keeps checkpointing
// into it, so a killed run can be resumed from its last checkpoint). --one-piece probes the link
// and fetches it over one connection through the opening request alone.
//
//   vandu-fetch http://127.0.0.1:8080/file.bin -d /tmp/out -c 8 --limit 1M --conflict overwrite
//       --checksum sha256:0123... --proxy socks5://127.0.0.1:1080
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/error_text.hpp"
#include "nuvex-engine/core/job_start.hpp"
#include "nuvex-engine/http/probe.hpp"
#include "nuvex-engine/http/tls_config.hpp"
#include "nuvex-engine/transfer/http_transfer.hpp"
#include "tools/vandu-fetch/one_piece_download.hpp"
#include "tools/vandu-fetch/options.hpp"
#include "tools/vandu-fetch/state_file.hpp"

namespace {

using namespace nuvex;
using namespace nuvex::engine;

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
  unsigned connections = 1;
  std::optional<double> stop_after;  // percent
  std::optional<std::string> state_file;
  std::vector<std::string> mirrors;
  std::optional<std::string> ca_file;
  std::optional<unsigned> retries;
  unsigned checkpoint_ms = 1000;
  bool quiet = false;
};

std::string human(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int u = 0;
  while (bytes >= 1024 && u < 4) {
    bytes /= 1024;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %s", bytes, units[u]);
  return buf;
}

void print_progress(const core::JobSnapshot& s) {
  const double pct = s.total && *s.total ? 100.0 * static_cast<double>(s.downloaded) / static_cast<double>(*s.total) : 0;
  std::fprintf(stderr, "%s / %s (%.1f%%) %s/s, %u of %u connections\n", human(double(s.downloaded)).c_str(),
               s.total ? human(double(*s.total)).c_str() : "?", pct, human(double(s.speed)).c_str(),
               s.active_connections, s.connections);
}

int fail(const records::EngineError& error) {
  std::fprintf(stderr, "vandu-fetch: %s\n", core::short_text(error).c_str());
  return 1;
}

// Probe, then the whole file over one connection through the opening request.
int run_one_piece(const Options& o, const std::shared_ptr<core::Engine>& engine, const records::DownloadRequest& request) {
  auto info = http::probe(*engine, request);
  if (!info) return fail(info.error());
  std::fprintf(stderr, "probe: %s, %s, %s, ranges %s\n", info->final_url.c_str(), info->file_name.c_str(),
               info->total ? human(double(*info->total)).c_str() : "size unknown", info->ranged ? "yes" : "no");
  auto done = nuvex::tools::fetch::download_one_piece(engine, request, [&](const nuvex::tools::fetch::Progress& p) {
    if (o.quiet) return;
    const double seconds = std::chrono::duration<double>(p.elapsed).count();
    std::fprintf(stderr, "%s / %s %s/s\n", human(double(p.received)).c_str(), p.total ? human(double(*p.total)).c_str() : "?",
                 human(seconds > 0 ? double(p.received) / seconds : 0).c_str());
  });
  if (!done) return fail(done.error());
  std::printf("%s\n", done->path.c_str());
  return 0;
}

int run(const Options& o) {
  std::optional<records::ResumeState> saved;
  if (o.state_file) {
    auto read = nuvex::tools::fetch::read_state(*o.state_file);
    if (!read) {
      std::fprintf(stderr, "vandu-fetch: %s\n", read.error().c_str());
      return 1;
    }
    saved = std::move(*read);
  }
  auto built = nuvex::tools::fetch::build_request(saved ? saved->url : o.url, std::filesystem::absolute(o.dir).string(),
                                                  o.name, o.limit, o.checksum, o.conflict, !o.no_server_time);
  if (!built) return fail(built.error());
  auto proxy = nuvex::tools::fetch::parse_proxy(o.proxy);
  if (!proxy) return fail(proxy.error());
  records::DownloadRequest request = std::move(*built);
  request.mirrors = o.mirrors;
  request.connections = static_cast<std::uint8_t>(std::min(o.connections, 255u));

  core::EngineConfig config;
  if (o.retries) config.max_retries = *o.retries;
  config.proxy = *proxy;
  auto engine = core::Engine::create(config, http::engine_tls_build(o.ca_file ? std::optional<std::filesystem::path>(*o.ca_file)
                                                                              : std::nullopt));
  if (o.one_piece) return run_one_piece(o, engine, request);
  auto job = core::start_download(engine, transfer::http_source_kinds(), request, saved, {});

  auto events = job->events();
  const auto tick = std::chrono::milliseconds(100);
  auto last_print = std::chrono::steady_clock::now();
  auto last_checkpoint = last_print;
  bool stopping = false;
  while (!job->has_ended()) {
    if (events) {
      while (auto e = events->try_recv()) {
        if (auto* w = std::get_if<core::job_event::Warning>(&*e)) std::fprintf(stderr, "notice: %s\n", w->text.c_str());
        if (auto* r = std::get_if<core::job_event::Retrying>(&*e)) {
          std::fprintf(stderr, "retrying (%u) in %.1f s: %s\n", r->attempt,
                       std::chrono::duration<double>(r->delay).count(), r->message.c_str());
        }
      }
    }
    std::this_thread::sleep_for(tick);
    const auto now = std::chrono::steady_clock::now();
    auto snap = job->snapshot();
    if (snap && !o.quiet && now - last_print >= std::chrono::seconds(1)) {
      print_progress(*snap);
      last_print = now;
    }
    if (o.state_file && now - last_checkpoint >= std::chrono::milliseconds(o.checkpoint_ms)) {
      last_checkpoint = now;
      if (auto state = job->checkpoint(); state && *state) (void)nuvex::tools::fetch::write_state(*o.state_file, **state);
    }
    if (!stopping && o.stop_after && snap && snap->total && *snap->total &&
        100.0 * static_cast<double>(snap->downloaded) >= *o.stop_after * static_cast<double>(*snap->total)) {
      job->stop(core::StopReason::Pause);
      stopping = true;
    }
  }
  auto outcome = job->wait();
  if (outcome) {
    if (o.state_file) std::filesystem::remove(*o.state_file);
    auto snap = job->snapshot();
    std::printf("%s\n", snap && snap->final_path ? snap->final_path->c_str() : "");
    return 0;
  }
  if (outcome.error().is(records::EngineErrorKind::Paused)) {
    auto state = job->resume_state();
    if (o.state_file && state && *state) {
      if (auto w = nuvex::tools::fetch::write_state(*o.state_file, **state); !w) {
        std::fprintf(stderr, "vandu-fetch: %s\n", w.error().c_str());
        return 1;
      }
    }
    std::fprintf(stderr, "paused\n");
    return 3;
  }
  return fail(outcome.error());
}

}  // namespace

int main(int argc, char** argv) {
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
  app.add_option("-c,--connections", o.connections, "connections")->check(CLI::Range(1u, 255u));
  std::string stop_after;
  app.add_option("--stop-after", stop_after, "pause at this share, e.g. 40%, and write the resume state");
  app.add_option("--resume-state", o.state_file, "the resume state file: read at start, checkpointed while running");
  app.add_option("-m,--mirror", o.mirrors, "a mirror of the same file (repeatable)");
  app.add_option("--ca-file", o.ca_file, "trust this CA file for HTTPS");
  app.add_option("--retries", o.retries, "retry limit");
  app.add_option("--checkpoint-ms", o.checkpoint_ms, "checkpoint interval");
  app.add_flag("-q,--quiet", o.quiet, "no progress line");
  CLI11_PARSE(app, argc, argv);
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
  return run(o);
}
