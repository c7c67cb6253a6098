// vandu-torrent: the torrent session on 127.0.0.1 from the command line (no DHT, local discovery
// or port mapping; peers only from trackers and the links themselves).
//
//   vandu-torrent make DIR --out album.torrent [--tracker URL] [--piece-size 262144] [--private]
//   vandu-torrent seed album.torrent --from PARENT [--tracker URL] [--rate BYTES]
//   vandu-torrent inspect SOURCE            (one line of TorrentInfo JSON)
//   vandu-torrent get SOURCE --out DIR [--files 0,2] [--rate BYTES] [--tracker URL]
//   vandu-torrent tracker                   (a tracker stand-in; prints its announce address)
//
// SOURCE is a magnet link, an http(s) link to a .torrent file, or a .torrent file's path.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-torrent/metainfo/engine_input.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/torrent/make_torrent.hpp"
#include "testing/torrent/tracker_stand_in.hpp"

namespace {

using namespace nuvex;
namespace tt = nuvex::testing::torrent;
using torrent::TorrentSession;

// The handler does no more than set this flag, in a type that a signal handler may write. The
// waiting loops poll it, so an interrupt is noticed after at most one sleep: about 50 ms in get,
// 200 ms in seed and tracker.
volatile std::sig_atomic_t g_signalled = 0;
void on_signal(int) { g_signalled = 1; }

std::expected<engine::records::TorrentSource, std::string> source_of(const std::string& text) {
  if (torrent::is_magnet_link(text) || text.starts_with("http://") || text.starts_with("https://")) {
    return engine::records::torrent_source::Url{text};
  }
  std::ifstream in(text, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + text);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return engine::records::torrent_source::File{std::move(bytes)};
}

// Members are destroyed in reverse order, so the session handle is released before the state
// folder it was started on. Keep state first.
struct Session {
  testing::fixtures::TempDir state;
  std::shared_ptr<TorrentSession> session;
};

// Starts a session on a fresh temporary folder, then sets trackers and limits before a torrent can
// be added. Callers pass 0 for the direction they do not limit, and a --rate left out is 0 as
// well.
std::expected<Session, std::string> loopback_session(const std::vector<std::string>& trackers, std::uint64_t down,
                                                     std::uint64_t up) {
  auto state = testing::fixtures::TempDir::create("torrent-tool");
  if (!state) return std::unexpected(state.error());
  // The callback answers true whatever it is given, so this tool turns nothing down through it.
  auto started = TorrentSession::start(state->path(), [](std::string_view) { return true; },
                                       torrent::SessionOptions::loopback());
  if (!started) return std::unexpected(started.error().text());
  (*started)->set_trackers(trackers);
  (*started)->set_rate_limits(down, up);
  return Session{std::move(*state), std::move(*started)};
}

// "0,2" gives 0 and 2, and so does "0,,2", as empty parts are skipped. Order and duplicates are
// kept as typed.
std::vector<std::uint64_t> parse_files(const std::string& list) {
  std::vector<std::uint64_t> out;
  std::stringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) {
    if (!part.empty()) out.push_back(std::stoull(part));
  }
  return out;
}

int run_make(const std::string& dir, const std::string& out, const tt::MakeTorrentOptions& options) {
  auto made = tt::make_torrent_of_path(dir, options);
  // The comma operator prints first and then yields 1 as the exit status; failures further down
  // use the same form.
  if (!made) return std::fprintf(stderr, "vandu-torrent: %s\n", made.error().c_str()), 1;
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(made->bytes.data(), static_cast<std::streamsize>(made->bytes.size()));
  // A stream that did not open also fails this test, so the open needs no check of its own.
  if (!file) return std::fprintf(stderr, "vandu-torrent: cannot write %s\n", out.c_str()), 1;
  std::printf("%s\n", made->info_hash.c_str());
  return 0;
}

// Adds the torrent with the content's folder as its save folder, then polls until a signal
// arrives, the torrent disappears or it reports an error.
int run_seed(const std::string& file, const std::string& from, const std::vector<std::string>& trackers,
             std::uint64_t rate) {
  auto source = source_of(file);
  if (!source) return std::fprintf(stderr, "vandu-torrent: %s\n", source.error().c_str()), 1;
  auto s = loopback_session(trackers, 0, rate);
  if (!s) return std::fprintf(stderr, "vandu-torrent: %s\n", s.error().c_str()), 1;
  auto hash = s->session->add_torrent(*source, from, std::nullopt, false);
  if (!hash) return std::fprintf(stderr, "vandu-torrent: %s\n", hash.error().text().c_str()), 1;
  bool announced = false;
  while (g_signalled == 0) {
    auto status = s->session->torrent_status(*hash);
    if (!status) return std::fprintf(stderr, "vandu-torrent: the torrent is gone\n"), 1;
    if (status->state == torrent::TorrentState::Error) {
      return std::fprintf(stderr, "vandu-torrent: %s\n", status->error.value_or("error").c_str()), 1;
    }
    // The address is printed once, and not before the port is known, because both the line and the
    // magnet link contain it.
    if (!announced && status->state == torrent::TorrentState::Finished && s->session->listen_port() != 0) {
      announced = true;
      // The x.pe part names this session as a peer, so a get with this link can reach it without a
      // tracker.
      std::printf("seeding %s on 127.0.0.1:%u\nmagnet:?xt=urn:btih:%s&x.pe=127.0.0.1:%u\n", hash->c_str(),
                  s->session->listen_port(), hash->c_str(), s->session->listen_port());
      // Output to a pipe is buffered in blocks and the loop goes on, so without the flush a
      // waiting script would not see the address.
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Reached only after a signal, which is the normal end of seeding, hence status 0.
  s->session->stop();
  return 0;
}

int run_inspect(const std::string& text, const std::vector<std::string>& trackers) {
  auto source = source_of(text);
  if (!source) return std::fprintf(stderr, "vandu-torrent: %s\n", source.error().c_str()), 1;
  auto s = loopback_session(trackers, 0, 0);
  if (!s) return std::fprintf(stderr, "vandu-torrent: %s\n", s.error().c_str()), 1;
  std::stop_source stop;
  // inspect blocks this thread, so a second one turns the signal flag into a stop request. It is
  // declared after stop, which it captures by reference, so it is joined before stop is destroyed.
  std::jthread watch([&](std::stop_token own) {
    while (!own.stop_requested() && g_signalled == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  auto info = s->session->inspect(*source, stop.get_token());
  // Lets the watcher leave its loop whether or not inspect succeeded. It then requests a stop too,
  // which no longer matters as inspect has returned.
  watch.request_stop();
  if (!info) return std::fprintf(stderr, "vandu-torrent: %s\n", info.error().text().c_str()), 1;
  std::printf("%s\n", json::write_text(*info)->c_str());
  s->session->stop();
  return 0;
}

// Polls every 50 ms until the torrent is finished, fails or a signal arrives. Progress and the
// closing summary go to standard error.
int run_get(const std::string& text, const std::string& out, const std::string& files, std::uint64_t rate,
            const std::vector<std::string>& trackers) {
  auto source = source_of(text);
  if (!source) return std::fprintf(stderr, "vandu-torrent: %s\n", source.error().c_str()), 1;
  auto s = loopback_session(trackers, rate, 0);
  if (!s) return std::fprintf(stderr, "vandu-torrent: %s\n", s.error().c_str()), 1;
  // Without --files this stays unset, which add_torrent can tell apart from a list with nothing in
  // it.
  std::optional<std::vector<std::uint64_t>> chosen;
  if (!files.empty()) chosen = parse_files(files);
  auto hash = s->session->add_torrent(*source, out, chosen, false);
  if (!hash) return std::fprintf(stderr, "vandu-torrent: %s\n", hash.error().text().c_str()), 1;
  auto last = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> first_byte;
  std::uint64_t first_bytes = 0;
  while (g_signalled == 0) {
    auto status = s->session->torrent_status(*hash);
    if (!status) return std::fprintf(stderr, "vandu-torrent: the torrent is gone\n"), 1;
    if (status->state == torrent::TorrentState::Error) {
      return std::fprintf(stderr, "vandu-torrent: %s\n", status->error.value_or("error").c_str()), 1;
    }
    // The first poll that sees data sets the baseline, which may already be many bytes. If it sees
    // 65536 and the download ends at 1048576, the summary counts 983040 bytes over the time since
    // that poll.
    if (!first_byte && status->downloaded > 0) {
      first_byte = std::chrono::steady_clock::now();
      first_bytes = status->downloaded;
    }
    // If no poll saw a downloaded byte, first_byte is still unset, and the time is given as 0
    // instead of reading an empty optional.
    if (status->finished && status->state == torrent::TorrentState::Finished) {
      // The rate from the first byte on, without the session's start and the metadata.
      double seconds = first_byte ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *first_byte).count() : 0;
      std::fprintf(stderr, "done %s: %llu bytes; %llu bytes in %.3f s after the first\n", hash->c_str(),
                   static_cast<unsigned long long>(status->downloaded),
                   static_cast<unsigned long long>(status->downloaded - first_bytes), seconds);
      break;
    }
    auto now = std::chrono::steady_clock::now();
    // Polling is frequent so that the end is noticed soon, but a progress line is printed at most
    // once a second.
    if (now - last >= std::chrono::seconds(1)) {
      last = now;
      std::fprintf(stderr, "%llu / %llu bytes, %llu B/s, %u peers\n", static_cast<unsigned long long>(status->downloaded),
                   static_cast<unsigned long long>(status->total),
                   static_cast<unsigned long long>(status->download_speed), status->peers);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  s->session->stop();
  // Unlike seed, an interrupted get is a failure. A signal that lands after the download is done
  // but before this line also gives 1.
  return g_signalled == 0 ? 0 : 1;
}

int run_tracker() {
  auto tracker = tt::TrackerStandIn::start();
  if (!tracker) return std::fprintf(stderr, "vandu-torrent: %s\n", tracker.error().c_str()), 1;
  // This is the address to pass as --tracker to the other commands. It is flushed because the
  // process then just waits.
  std::printf("%s\n", (*tracker)->announce_url().c_str());
  std::fflush(stdout);
  while (g_signalled == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Declared first, so its destructor runs after those of the other locals in main.
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  CLI::App app{"The torrent session on 127.0.0.1"};
  app.require_subcommand(1);
  // The subcommands share these variables, which works because exactly one of them can be given.
  // rate is the upload limit for seed and the download limit for get.
  std::string dir, out, file, from, source, files;
  std::vector<std::string> trackers;
  std::uint64_t rate = 0;
  tt::MakeTorrentOptions make_options;

  auto* make = app.add_subcommand("make", "write the .torrent of a file or folder");
  make->add_option("DIR", dir, "the file or folder")->required();
  make->add_option("--out", out, "the .torrent to write")->required();
  // Goes into the torrent's own options, not into trackers, since make starts no session.
  make->add_option("--tracker", make_options.trackers, "a tracker announce address");
  make->add_option("--piece-size", make_options.piece_size, "bytes per piece");
  make->add_flag("--private", make_options.private_flag, "mark the torrent private");

  auto* seed = app.add_subcommand("seed", "seed a torrent from its content on disk until interrupted");
  seed->add_option("F", file, "the .torrent")->required();
  seed->add_option("--from", from, "the folder holding the content")->required();
  seed->add_option("--tracker", trackers, "an extra tracker");
  seed->add_option("--rate", rate, "upload limit, bytes per second");

  auto* inspect = app.add_subcommand("inspect", "print a torrent's files as one line of JSON");
  inspect->add_option("SOURCE", source, "magnet, link or .torrent path")->required();
  inspect->add_option("--tracker", trackers, "an extra tracker");

  auto* get = app.add_subcommand("get", "download a torrent");
  get->add_option("SOURCE", source, "magnet, link or .torrent path")->required();
  get->add_option("--out", out, "the save folder")->required();
  get->add_option("--files", files, "file indices to download, e.g. 0,2");
  get->add_option("--rate", rate, "download limit, bytes per second");
  get->add_option("--tracker", trackers, "an extra tracker");

  auto* tracker = app.add_subcommand("tracker", "run a tracker stand-in on 127.0.0.1 until interrupted");

  // On bad arguments or --help this returns from main with CLI11's exit code, so nothing below
  // runs.
  CLI11_PARSE(app, argc, argv);
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  // A subcommand converts to true when it was parsed. One is required, so if none of these tests
  // match it was get.
  if (*make) return run_make(dir, out, make_options);
  if (*seed) return run_seed(file, from, trackers, rate);
  if (*inspect) return run_inspect(source, trackers);
  if (*tracker) return run_tracker();
  return run_get(source, out, files, rate, trackers);
}
