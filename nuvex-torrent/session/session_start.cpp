/*
 * Starts, runs and ends the libtorrent session and keeps its torrents' state on disk. Starting
 * creates the engine, adds the saved torrents and only then launches the alert thread, which
 * handles the engine's answers. Resume saves are asynchronous: request_resume counts one up, the
 * alert loop writes the record and counts it down, and stopping waits, within a bound, for zero.
 * io_mutex covers the state files and is taken before state_mutex, which covers the entries, the
 * finish marks and the count. The engine is freed last, once the alert thread is joined and
 * running calls have left.
 */
#include <libtorrent/alert_types.hpp>
#include <libtorrent/ip_filter.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/write_resume_data.hpp>

#include <chrono>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-torrent/metainfo/info_hash.hpp"
#include "nuvex-torrent/metainfo/torrent_files.hpp"
#include "nuvex-torrent/session/detail/session_impl.hpp"

namespace nuvex::torrent {
namespace lt = libtorrent;

namespace {

constexpr std::string_view kLogTarget = "nuvex_torrent";
// The name the client presents itself by, the download engine's user agent.
constexpr const char* kClientName = "VANDU/1.0.9";

lt::settings_pack engine_settings(const SessionOptions& o) {
  lt::settings_pack pack;
  pack.set_str(lt::settings_pack::user_agent, kClientName);
  // run_alerts lives on these categories: finishes and state changes come under status, resume
  // records and cache flushes under storage. Dropping one would leave its branches there without
  // input.
  pack.set_int(lt::settings_pack::alert_mask,
               static_cast<int>(lt::alert_category::status | lt::alert_category::error | lt::alert_category::storage));
  // Peers are strangers: every piece is checked against its hash, and trackers and web seeds
  // may not point the engine at local services.
  pack.set_bool(lt::settings_pack::ssrf_mitigation, true);
  if (o.listen_interfaces) pack.set_str(lt::settings_pack::listen_interfaces, *o.listen_interfaces);
  if (o.dht) pack.set_bool(lt::settings_pack::enable_dht, *o.dht);
  if (o.local_discovery) pack.set_bool(lt::settings_pack::enable_lsd, *o.local_discovery);
  if (o.upnp) pack.set_bool(lt::settings_pack::enable_upnp, *o.upnp);
  if (o.natpmp) pack.set_bool(lt::settings_pack::enable_natpmp, *o.natpmp);
  if (o.dht_bootstrap_nodes) pack.set_str(lt::settings_pack::dht_bootstrap_nodes, *o.dht_bootstrap_nodes);
  if (o.connections_per_address) {
    pack.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, *o.connections_per_address);
  }
  if (o.utp) {
    pack.set_bool(lt::settings_pack::enable_incoming_utp, *o.utp);
    pack.set_bool(lt::settings_pack::enable_outgoing_utp, *o.utp);
  }
  if (o.reconnect_delay) {
    pack.set_int(lt::settings_pack::min_reconnect_time, static_cast<int>(o.reconnect_delay->count()));
  }
  return pack;
}

// Every address in the global peer class only: the engine's default puts local and loopback
// peers in a class of their own that no rate limit reaches.
lt::ip_filter global_class_for_all() {
  lt::ip_filter filter;
  // The filter's value is a bit mask of peer classes, so the class id becomes a bit position. IPv4
  // and IPv6 ranges are held apart, hence two rules.
  const std::uint32_t global = 1U << static_cast<std::uint32_t>(lt::session::global_peer_class_id);
  filter.add_rule(lt::make_address("0.0.0.0"), lt::make_address("255.255.255.255"), global);
  filter.add_rule(lt::make_address("::"), lt::make_address("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"), global);
  return filter;
}

}  // namespace

// Frees the session; libtorrent's destructor runs inside the library.
[[gnu::noinline]] static void free_session(lt::session* session) { delete session; }

// Ends the engine: libtorrent frees its session, on the calling thread, after its own threads'
// last steps inside it. Neither function is inlined: the thread checker's stack of a free inside
// the library (built without the checker, so its own ordering is unseen) names this frame as the
// caller of free_session, and its suppression names this frame and nothing wider (.ci/tsan.supp).
[[gnu::noinline]] static void release_torrent_engine(std::unique_ptr<lt::session>& engine) {
  // release() empties the owner's pointer before the delete begins.
  free_session(engine.release());
}

std::string hex_of(const lt::torrent_handle& handle) { return info_hash_hex(handle.info_hashes()); }

// Sets the flags on top of whatever a resume record carried, so the caller's `paused` wins. With
// auto_managed left on, libtorrent's queue could pause or start torrents by itself; with
// duplicate_is_error off, adding a torrent already present gives back the existing one.
void apply_flags(lt::add_torrent_params& params, bool paused) {
  params.flags &= ~lt::torrent_flags::auto_managed;
  params.flags &= ~lt::torrent_flags::duplicate_is_error;
  if (paused) {
    params.flags |= lt::torrent_flags::paused;
  } else {
    params.flags &= ~lt::torrent_flags::paused;
  }
}

// Needs `params.ti` set. Files are renamed only where the application's path differs from the
// metainfo's own.
void apply_layout(lt::add_torrent_params& params, const TorrentInfo& info,
                  const std::optional<std::vector<std::uint64_t>>& chosen) {
  const auto& fs = params.ti->files();
  for (const auto& file : info.files) {
    lt::file_index_t index{static_cast<int>(file.index)};
    if (fs.file_path(index) != file.path) params.renamed_files[index] = file.path;
  }
  // No choice leaves the priorities empty, so every file is downloaded; a choice that is present
  // but empty downloads none. Of 4 files with {1, 9} chosen, only file 1 is raised from
  // dont_download, and 9 is passed over as out of range.
  if (chosen) {
    params.file_priorities.assign(static_cast<std::size_t>(fs.num_files()), lt::dont_download);
    for (auto index : *chosen) {
      if (index < params.file_priorities.size()) params.file_priorities[index] = lt::default_priority;
    }
  }
}

std::expected<std::shared_ptr<TorrentSession>, TorrentError> TorrentSession::start(
    const std::filesystem::path& state_folder, const KeepTest& keep, SessionOptions options) {
  std::error_code ec;
  std::filesystem::create_directories(state_folder, ec);
  if (ec) return std::unexpected(wrapped_error("create torrent state dir", ec.message()));
  // Has to come before load_saved, which reads the same folder.
  save_torrent_session(state_folder, keep);

  auto impl = std::make_unique<Impl>();
  impl->folder = state_folder;
  impl->options = std::move(options);
  if (!impl->options.fetch_link) impl->options.fetch_link = fetch_torrent_link;
  try {
    // Everything in the first parameters: a later change comes after the engine's first steps.
    lt::session_params params(engine_settings(impl->options));
    impl->engine = std::make_unique<lt::session>(std::move(params));
    // Set before load_saved adds the first torrent, so no peer connects under the default classes.
    impl->engine->set_peer_class_filter(global_class_for_all());
  } catch (const std::exception& e) {
    return std::unexpected(wrapped_error("start torrent session", e.what()));
  }
  // The Impl stays at its heap address when the unique_ptr moves into the TorrentSession below, so
  // both lambdas may keep this pointer.
  auto* raw = impl.get();
  impl->engine->set_alert_notify([raw] { raw->alerts_arrived(); });
  // Runs before the alert thread exists. Alerts raised meanwhile wait in the engine's queue, and
  // the pending flag makes the loop's first wait return at once.
  impl->load_saved();
  impl->alert_thread = std::jthread([raw](std::stop_token stop) { raw->run_alerts(stop); });
  // The constructor is private, out of make_shared's reach.
  return std::shared_ptr<TorrentSession>(new TorrentSession(std::move(impl)));
}

TorrentSession::TorrentSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TorrentSession::~TorrentSession() { stop(); }

// Called by libtorrent from its own thread, so it only sets a flag and leaves the popping to
// run_alerts. Several notices may fold into one, since one pop takes the whole queue.
void TorrentSession::Impl::alerts_arrived() {
  {
    std::lock_guard lock(alert_mutex);
    alerts_pending = true;
  }
  alert_cv.notify_one();
}

void TorrentSession::Impl::wake() {
  {
    // stop() holds event_mutex from its look at the pending count until it sleeps, so a wake
    // cannot fall unseen between the two.
    std::lock_guard lock(event_mutex);
    ++event_count;
  }
  event_cv.notify_all();
}

// Gives an empty handle for a hash that does not parse, an unknown torrent or a stopped session;
// callers test is_valid(). As `stopped` is set early in stop(), the periodic saves cease while the
// alert loop still writes the last records.
lt::torrent_handle TorrentSession::Impl::find(std::string_view info_hash) const {
  auto hash = parse_info_hash(info_hash);
  if (!hash || !engine || stopped) return {};
  lt::sha1_hash id(reinterpret_cast<const char*>(hash->bytes.data()));
  try {
    return engine->find_torrent(id);
  } catch (const std::exception&) {
    return {};
  }
}

bool TorrentSession::Impl::is_scratch(const std::string& hash) const {
  std::lock_guard lock(scratch_mutex);
  return scratches.contains(hash);
}

bool TorrentSession::Impl::is_flushed(const std::string& hash) const {
  std::lock_guard lock(state_mutex);
  return flushed.contains(hash);
}

void TorrentSession::Impl::request_resume(const lt::torrent_handle& handle) {
  {
    std::lock_guard lock(state_mutex);
    // Counted before the request, because the alert thread may handle the answer before this
    // function returns. Each accepted request is answered by one saved or failed alert, which
    // takes the count down again.
    ++resume_saves_pending;
  }
  try {
    // save_info_dict puts the metainfo into the record, so load_saved can restore a torrent from
    // the resume file alone. A handle no longer valid throws, and the count is taken back.
    handle.save_resume_data(lt::torrent_handle::save_info_dict);
  } catch (const std::exception&) {
    std::lock_guard lock(state_mutex);
    --resume_saves_pending;
  }
}

// The caller holds io_mutex, which keeps an older list from overwriting a newer one. The entries
// are copied first so that state_mutex is not held during the disk write.
void TorrentSession::Impl::write_entries_locked() {
  std::vector<state::SessionEntry> list;
  {
    std::lock_guard lock(state_mutex);
    for (const auto& [hash, entry] : entries) list.push_back(entry);
  }
  if (auto written = state::write_session_file(folder, list); !written) {
    log::warn(kLogTarget, "could not save the torrent session state", {{"error", written.error()}});
  }
}

void TorrentSession::Impl::remember(const lt::torrent_handle& handle, const state::SessionEntry& entry) {
  {
    std::lock_guard io(io_mutex);
    {
      std::lock_guard lock(state_mutex);
      entries.insert_or_assign(entry.info_hash, entry);
    }
    if (auto metainfo = handle.torrent_file()) {
      auto section = metainfo->info_section();
      // A minimal bencoded .torrent: a dictionary whose one key, the 4-character "info", holds the
      // original section byte for byte. The info hash covers just those bytes, so it comes out the
      // same when read back.
      std::string bytes = "d4:info";
      bytes.append(section.data(), static_cast<std::size_t>(section.size()));
      bytes += 'e';
      auto path = state::per_torrent_file(folder, entry.info_hash, state::kMetainfoExtension);
      if (auto written = state::write_state_bytes(path, bytes); !written) {
        log::warn(kLogTarget, "could not save a torrent's metainfo", {{"error", written.error()}});
      }
    }
    write_entries_locked();
  }
  // Asked for after the entry is in the map, since run_alerts drops a record whose hash it does
  // not find there.
  request_resume(handle);
}

void TorrentSession::Impl::forget(const std::string& hash) {
  // Held throughout, so a resume record still on its way is either written before this and removed
  // below, or finds its entry gone and is dropped. Without it a late record could bring the file
  // back.
  std::lock_guard io(io_mutex);
  {
    std::lock_guard lock(state_mutex);
    entries.erase(hash);
    finish_seen.erase(hash);
    flushed.erase(hash);
  }
  std::error_code ignored;
  // Either file may not exist, for instance when no record was written yet, so the result is
  // ignored.
  std::filesystem::remove(state::per_torrent_file(folder, hash, state::kMetainfoExtension), ignored);
  std::filesystem::remove(state::per_torrent_file(folder, hash, state::kResumeExtension), ignored);
  write_entries_locked();
}

void TorrentSession::Impl::update_paused(const std::string& hash, bool paused) {
  std::lock_guard io(io_mutex);
  {
    std::lock_guard lock(state_mutex);
    auto it = entries.find(hash);
    if (it == entries.end()) return;
    it->second.paused = paused;
  }
  write_entries_locked();
}

void TorrentSession::Impl::load_saved() {
  for (auto& entry : state::read_session_file(folder)) {
    const auto& hash = entry.info_hash;
    auto bitv = platform::read_whole_file(state::per_torrent_file(folder, hash, state::kResumeExtension));
    auto metainfo = platform::read_whole_file(state::per_torrent_file(folder, hash, state::kMetainfoExtension));
    lt::add_torrent_params params;
    bool from_resume = false;
    if (bitv) {
      lt::error_code ec;
      params = lt::read_resume_data({bitv->data(), static_cast<std::ptrdiff_t>(bitv->size())}, ec);
      from_resume = !ec;
      if (ec) {
        log::warn(kLogTarget, "unreadable resume record of a saved torrent; its pieces are checked again",
                  {{"torrent", hash}, {"error", ec.message()}});
        // A failed read may leave fields half filled; the torrent is then rebuilt from the
        // metainfo file and the entry.
        params = {};
      }
    }
    if (!params.ti && metainfo) {
      lt::error_code ec;
      auto ti = std::make_shared<lt::torrent_info>(
          lt::span<const char>(metainfo->data(), static_cast<std::ptrdiff_t>(metainfo->size())), ec, lt::from_span);
      if (!ec) params.ti = std::move(ti);
    }
    // The metainfo must hash to the name it was saved under; a file belonging to another torrent
    // is skipped as well as an unreadable one.
    if (!params.ti || info_hash_hex(params.ti->info_hashes()) != hash) {
      log::warn(kLogTarget, "skipped a saved torrent whose metainfo does not read", {{"torrent", hash}});
      continue;
    }
    // A readable resume record already carries the save path, renamed files and priorities; only
    // without one are they rebuilt from the entry.
    if (!from_resume) {
      params.save_path = entry.save_path;
      std::optional<std::vector<std::uint64_t>> chosen;
      // An empty list means no choice was recorded, so all files download. Priorities {1, 0, 1}
      // give the chosen indices {0, 2}, which apply_layout then sets to the default priority, not
      // to the recorded number.
      if (!entry.file_priorities.empty()) {
        chosen.emplace();
        for (std::size_t i = 0; i < entry.file_priorities.size(); ++i) {
          if (entry.file_priorities[i] != 0) chosen->push_back(i);
        }
      }
      apply_layout(params, torrent_files(hash, *params.ti), chosen);
    }
    apply_flags(params, entry.paused);
    lt::error_code ec;
    // This overload reports through `ec` instead of throwing, so one torrent that fails does not
    // end the loading of the rest.
    engine->add_torrent(std::move(params), ec);
    if (ec) {
      log::warn(kLogTarget, "could not bring back a saved torrent", {{"torrent", hash}, {"error", ec.message()}});
      continue;
    }
    std::lock_guard lock(state_mutex);
    entries.insert_or_assign(hash, entry);
  }
}

void TorrentSession::Impl::run_alerts(std::stop_token stop) {
  auto last_save = std::chrono::steady_clock::now();
  std::vector<lt::alert*> alerts;
  while (!stop.stop_requested()) {
    {
      // The bound keeps the periodic save going while no alert comes; a stop wakes it.
      std::unique_lock lock(alert_mutex);
      alert_cv.wait_for(lock, stop, std::chrono::milliseconds(200), [&] { return alerts_pending; });
      alerts_pending = false;
    }
    // Replaces the vector's contents. The pointers belong to the engine and hold only until the
    // next pop, so each batch is finished within this turn of the loop.
    engine->pop_alerts(&alerts);
    for (auto* alert : alerts) {
      if (auto* saved = lt::alert_cast<lt::save_resume_data_alert>(alert)) {
        auto hash = info_hash_hex(saved->params.info_hashes);
        // Taken before the entry is looked up and kept through the write, so forget() cannot run
        // between the two.
        std::lock_guard io(io_mutex);
        bool wanted;
        {
          std::lock_guard lock(state_mutex);
          // Counted down even for an unwanted record, or stop() would wait out its whole bound.
          // The file is written after this, but stop() joins this thread before it frees the
          // engine.
          --resume_saves_pending;
          wanted = entries.contains(hash);
        }
        if (wanted) {
          auto bytes = lt::write_resume_data_buf(saved->params);
          auto path = state::per_torrent_file(folder, hash, state::kResumeExtension);
          if (auto written = state::write_state_bytes(path, bytes); !written) {
            log::warn(kLogTarget, "could not save a torrent's resume record", {{"error", written.error()}});
          }
        }
      } else if (lt::alert_cast<lt::save_resume_data_failed_alert>(alert) != nullptr) {
        std::lock_guard lock(state_mutex);
        --resume_saves_pending;
      } else if (auto* finished = lt::alert_cast<lt::torrent_finished_alert>(alert)) {
        auto hash = hex_of(finished->handle);
        if (!is_scratch(hash)) {
          {
            std::lock_guard lock(state_mutex);
            // Marked before the flush is asked for: an older flushed mark goes, and the answer to
            // this request already finds finish_seen set.
            flushed.erase(hash);
            finish_seen.insert(hash);
          }
          try {
            finished->handle.flush_cache();
          } catch (const std::exception&) {
          }
          request_resume(finished->handle);
        }
      } else if (auto* written = lt::alert_cast<lt::cache_flushed_alert>(alert)) {
        try {
          // The alert may belong to some other flush, so it counts only if the torrent is finished
          // now and its finish was seen. `flushed` thus stands for data written out since the last
          // finish.
          if (written->handle.status({}).is_finished) {
            auto hash = hex_of(written->handle);
            std::lock_guard lock(state_mutex);
            if (finish_seen.contains(hash)) flushed.insert(hash);
          }
        } catch (const std::exception&) {
        }
      } else if (auto* changed = lt::alert_cast<lt::state_changed_alert>(alert)) {
        // Checking or downloading again: a flush asked for before is not one after its next finish.
        if (changed->state != lt::torrent_status::finished && changed->state != lt::torrent_status::seeding) {
          auto hash = hex_of(changed->handle);
          std::lock_guard lock(state_mutex);
          finish_seen.erase(hash);
          flushed.erase(hash);
        }
      }
    }
    // Once per turn, after the batch's counts and marks are updated, so those who wait see its
    // results. With no alerts this still comes about every 200 ms.
    wake();
    auto now = std::chrono::steady_clock::now();
    if (now - last_save >= options.save_interval) {
      last_save = now;
      std::vector<std::string> hashes;
      {
        std::lock_guard lock(state_mutex);
        // Only the hashes are copied, because request_resume below takes state_mutex itself.
        for (const auto& [hash, entry] : entries) hashes.push_back(hash);
      }
      for (const auto& hash : hashes) {
        auto handle = find(hash);
        try {
          // Torrents with nothing new since their last record are passed over.
          if (handle.is_valid() && handle.need_save_resume_data()) request_resume(handle);
        } catch (const std::exception&) {
        }
      }
    }
  }
}

void TorrentSession::stop() {
  auto& s = *impl_;
  {
    std::lock_guard lock(s.calls_mutex);
    // The first caller does the work; later ones, the destructor's among them, return here.
    if (s.stopped.exchange(true) || !s.engine) return;
  }
  s.wake();
  {
    std::lock_guard lock(s.scratch_mutex);
    // Scratch torrents are never in the saved state, so they go before the records are asked for.
    for (auto& [hash, scratch] : s.scratches) s.engine->remove_torrent(scratch.handle);
  }
  for (const auto& handle : s.engine->get_torrents()) {
    bool saved;
    {
      std::lock_guard lock(s.state_mutex);
      saved = s.entries.contains(hex_of(handle));
    }
    if (saved) s.request_resume(handle);
  }
  // The alert loop writes the records; wait for them within the bound.
  auto deadline = std::chrono::steady_clock::now() + s.options.stop_bound;
  {
    std::unique_lock lock(s.event_mutex);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard state_lock(s.state_mutex);
        // Checked before each sleep: with nothing to save, or all answers already in, there is no
        // wait. Failed saves count down too, so they do not hold the stop up.
        if (s.resume_saves_pending <= 0) break;
      }
      s.event_cv.wait_until(lock, deadline);
    }
  }
  {
    std::lock_guard io(s.io_mutex);
    s.write_entries_locked();
  }
  // Stopped only after the wait, as this thread is what writes the records, and joined before the
  // release, as it uses the engine.
  s.alert_thread.request_stop();
  if (s.alert_thread.joinable()) s.alert_thread.join();
  // A call still on the engine (a details pane's poll, an inspection seeing the stop) leaves
  // first; none begins any more.
  std::unique_lock lock(s.calls_mutex);
  s.calls_left.wait(lock, [&] { return s.calls_in_flight == 0; });
  release_torrent_engine(s.engine);
}

std::uint16_t TorrentSession::listen_port() const {
  // Counted among the calls that stop() lets finish, so the engine is not freed while the port is
  // read.
  EngineCall call(*impl_);
  if (!call) return 0;
  return impl_->engine->listen_port();
}

// Each figure is read under its own lock, one after another, so together they need not describe a
// single moment.
SessionCounters TorrentSession::counters() const {
  SessionCounters c;
  c.metadata_lookups = impl_->metadata_lookups.load();
  {
    std::lock_guard lock(impl_->resolved_mutex);
    c.resolved_entries = impl_->resolved.size();
  }
  {
    std::lock_guard lock(impl_->scratch_mutex);
    // Sums users, not torrents: two scratch torrents with 2 and 1 users give 3 inspections.
    for (const auto& [hash, scratch] : impl_->scratches) c.inspections += static_cast<std::size_t>(scratch.users);
  }
  // A refused call leaves the count at 0.
  if (EngineCall call(*impl_); call) c.engine_torrents = impl_->engine->get_torrents().size();
  return c;
}

}  // namespace nuvex::torrent
