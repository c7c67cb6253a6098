#pragma once

// The session's insides, shared by its .cpp files only: the engine's headers stay here.
#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-torrent/metainfo/torrent_info.hpp"
#include "nuvex-torrent/session/session_options.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"
#include "nuvex-torrent/state/state_files.hpp"

namespace nuvex::torrent {

// A resolved source: what the caller sees and the metainfo an add needs.
struct Resolved {
  TorrentInfo info;
  std::shared_ptr<const libtorrent::torrent_info> metainfo;
};

// A magnet inspection's scratch torrent, shared by the inspections of one hash.
struct Scratch {
  libtorrent::torrent_handle handle;
  int users = 0;
};

struct TorrentSession::Impl {
  std::filesystem::path folder;
  SessionOptions options;
  std::unique_ptr<libtorrent::session> engine;

  mutable std::mutex resolved_mutex;  // "resolved map lock"
  std::map<std::string, Resolved, std::less<>> resolved;

  mutable std::mutex trackers_mutex;  // "tracker list lock"
  std::vector<std::string> tracker_list;

  // The saved torrents (by lower-case hash) and what is owed to the state folder.
  // Serialises the writes and deletions of the state folder's files ("state file lock"); taken
  // before `state_mutex`.
  std::mutex io_mutex;
  mutable std::mutex state_mutex;  // "torrent state lock"
  std::map<std::string, state::SessionEntry, std::less<>> entries;
  int resume_saves_pending = 0;
  // Finished torrents whose written blocks have all reached their files since they finished: the
  // engine says finished as soon as the last piece passes its hash, before its blocks are written.
  // A torrent can say finished more than once (at its add, before its files are checked, then
  // again once its chosen pieces are in): `finish_seen` holds those whose finish came since they
  // were last seen unfinished, and only a flush done after such a finish counts.
  std::set<std::string, std::less<>> finish_seen;
  std::set<std::string, std::less<>> flushed;

  mutable std::mutex scratch_mutex;  // "inspection lock"
  std::map<std::string, Scratch, std::less<>> scratches;

  // Woken on every batch of engine alerts; waiters recheck their condition.
  std::mutex event_mutex;  // "engine event lock"
  std::condition_variable_any event_cv;
  std::uint64_t event_count = 0;

  // Raised by the engine when its alert queue fills from empty (it may not block there) and by a
  // stop: the alert loop sleeps on it rather than inside the engine, so a stop ends it at once.
  std::mutex alert_mutex;  // "alert queue lock"
  std::condition_variable_any alert_cv;
  bool alerts_pending = true;  // the engine's first alerts may come before the notice is set

  std::atomic<std::uint64_t> metadata_lookups{0};
  std::atomic<bool> stopped{false};
  std::jthread alert_thread;

  // The calls using the engine now ("engine call gate"): `stop` raises `stopped` under it, so no
  // call begins after that, and ends the engine only once the calls in flight have left.
  std::mutex calls_mutex;
  std::condition_variable calls_left;
  int calls_in_flight = 0;

  // The alert loop: writes resume records, saves changed torrents every save interval.
  void run_alerts(std::stop_token stop);
  void alerts_arrived();
  void wake();
  // Waits until `done` holds, the stop token fires or (checked each wake) forever.
  template <typename Done>
  bool wait_for(std::stop_token stop, Done done) {
    std::unique_lock lock(event_mutex);
    while (!done()) {
      if (stop.stop_requested() || stopped.load()) return false;
      event_cv.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; });
    }
    return true;
  }

  // The torrent of a hash text, a valid handle only when the engine has it.
  libtorrent::torrent_handle find(std::string_view info_hash) const;
  bool is_scratch(const std::string& hash) const;
  bool is_flushed(const std::string& hash) const;

  // Records a torrent for saving (its session entry and metainfo) and asks for its resume record.
  void remember(const libtorrent::torrent_handle& handle, const state::SessionEntry& entry);
  void forget(const std::string& hash);
  // Writes "session.json" from `entries`; the caller holds `io_mutex`.
  void write_entries_locked();
  void request_resume(const libtorrent::torrent_handle& handle);
  void update_paused(const std::string& hash, bool paused);
  // Brings back the torrents of the state folder.
  void load_saved();

  std::expected<Resolved, TorrentError> inspect_source(const engine::records::TorrentSource& source,
                                                       std::stop_token stop);
  std::expected<Resolved, TorrentError> inspect_magnet(const std::string& link, std::stop_token stop);
  // Keeps the answer under the link's text, the map emptied first when it holds 64 or more.
  void remember_resolved(const std::string& link, const Resolved& answer);
  std::expected<Resolved, TorrentError> resolve_source(const engine::records::TorrentSource& source,
                                                       std::stop_token stop);
};

// One call's use of the engine, held for as long as the call touches it: false once the session
// stops, and the engine lives until every held one is gone. A call may hold several.
class EngineCall {
 public:
  explicit EngineCall(TorrentSession::Impl& impl) : impl_(impl) {
    std::lock_guard lock(impl_.calls_mutex);
    entered_ = !impl_.stopped.load() && impl_.engine != nullptr;
    if (entered_) ++impl_.calls_in_flight;
  }
  ~EngineCall() {
    if (!entered_) return;
    {
      std::lock_guard lock(impl_.calls_mutex);
      --impl_.calls_in_flight;
    }
    impl_.calls_left.notify_all();
  }
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  TorrentSession::Impl& impl_;
  bool entered_ = false;
};

// Puts each file where the application names it: the engine's root folder renamed away and every
// path kept inside the output folder; sets the file choice.
void apply_layout(libtorrent::add_torrent_params& params, const TorrentInfo& info,
                  const std::optional<std::vector<std::uint64_t>>& chosen);

// The application's flags on every torrent: not auto-managed (the engine's queue would start a
// paused one again), paused when asked.
void apply_flags(libtorrent::add_torrent_params& params, bool paused);

std::string hex_of(const libtorrent::torrent_handle& handle);

}  // namespace nuvex::torrent
