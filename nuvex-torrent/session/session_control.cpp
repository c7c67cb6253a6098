/*
 * Reads and changes torrents that are already in the session. The engine's calls here run under an
 * `EngineCall`, so the engine outlives them, and a stopped session gives an empty answer or an
 * error. Handles are looked up by hash for each request and may go stale at any moment, so work on
 * them sits in try blocks that turn an exception into the same kind of answer. Status is the most
 * involved path: the engine's state is corrected by what has reached the files, then joined with
 * byte counts for the chosen files. Pausing, resuming and removing also update the saved state.
 */
#include <algorithm>

#include <libtorrent/peer_info.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_status.hpp>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-torrent/metainfo/info_hash.hpp"
#include "nuvex-torrent/metainfo/torrent_files.hpp"
#include "nuvex-torrent/session/detail/session_impl.hpp"

namespace nuvex::torrent {
namespace lt = libtorrent;

namespace {

// Decides whether speeds, peers and remaining time mean anything: a failed, paused or checking
// torrent reports none of them.
bool live(const lt::torrent_status& st) {
  if (st.errc || (st.flags & lt::torrent_flags::paused)) return false;
  return st.state != lt::torrent_status::checking_files && st.state != lt::torrent_status::checking_resume_data;
}

TorrentState state_of(const lt::torrent_status& st) {
  // The order sets which state wins: an error hides a pause, and a pause hides a check in
  // progress.
  if (st.errc) return TorrentState::Error;
  if (st.flags & lt::torrent_flags::paused) return TorrentState::Paused;
  switch (st.state) {
    case lt::torrent_status::checking_files:
    case lt::torrent_status::checking_resume_data:
      return TorrentState::Checking;
    case lt::torrent_status::finished:
    case lt::torrent_status::seeding:
      return TorrentState::Finished;
    default:
      // A torrent in another state may already have what it wants, so the engine's finished flag
      // decides.
      return st.is_finished ? TorrentState::Finished : TorrentState::Live;
  }
}

// Every wanted piece is had and the files are not being checked: the engine says finished once at
// a torrent's add too, before its files are checked, and without the accurate counters the wanted
// bytes done count had pieces only.
bool every_wanted_piece_had(const lt::torrent_status& st) {
  if (st.state == lt::torrent_status::checking_files || st.state == lt::torrent_status::checking_resume_data) {
    return false;
  }
  // With nothing wanted this is 0 >= 0, so such a torrent counts as complete.
  return st.total_wanted_done >= st.total_wanted;
}

std::string address_text(const lt::tcp::endpoint& endpoint) {
  auto address = endpoint.address();
  auto port = std::to_string(endpoint.port());
  // The brackets keep the port apart from the colons of a v6 address, as in "[::1]:6881".
  return address.is_v6() ? "[" + address.to_string() + "]:" + port : address.to_string() + ":" + port;
}

bool blank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// Bytes done and wanted of the chosen files. The engine's own wanted figures count whole pieces,
// so a piece shared with an unchosen file would count that file's bytes too.
std::pair<std::uint64_t, std::uint64_t> chosen_figures(const lt::torrent_handle& handle, const lt::torrent_status& st) {
  // A negative figure would become a huge number when cast to unsigned, so it is raised to 0
  // first.
  auto clamp = [](std::int64_t v) { return static_cast<std::uint64_t>(std::max<std::int64_t>(0, v)); };
  auto metainfo = handle.torrent_file();
  if (!metainfo) return {clamp(st.total_wanted_done), clamp(st.total_wanted)};
  auto priorities = handle.get_file_priorities();
  // An empty priority list also counts as all files chosen, and the engine's own figures then
  // serve.
  bool all = std::none_of(priorities.begin(), priorities.end(), [](auto p) { return p == lt::dont_download; });
  if (all) return {clamp(st.total_wanted_done), clamp(st.total_wanted)};
  std::vector<std::int64_t> progress;
  handle.file_progress(progress);
  const auto& fs = metainfo->files();
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  for (auto i : fs.file_range()) {
    auto k = static_cast<std::size_t>(static_cast<int>(i));
    // A file beyond the end of the priority list counts as chosen, while padding is left out of
    // both sums.
    if (fs.pad_file_at(i) || (k < priorities.size() && priorities[k] == lt::dont_download)) continue;
    const auto size = clamp(fs.file_size(i));
    total += size;
    // While the files are checked the engine's progress may read past the file's size.
    if (k < progress.size()) done += std::min(size, clamp(progress[k]));
  }
  return {done, total};
}

}  // namespace

void TorrentSession::set_rate_limits(std::uint64_t download, std::uint64_t upload) {
  EngineCall call(*impl_);
  if (!call) return;
  lt::settings_pack pack;
  pack.set_int(lt::settings_pack::download_rate_limit, engine_rate_limit(download));
  pack.set_int(lt::settings_pack::upload_rate_limit, engine_rate_limit(upload));
  // The pack holds just these two settings, and applying it leaves the others as they are.
  impl_->engine->apply_settings(std::move(pack));
}

std::pair<std::uint64_t, std::uint64_t> TorrentSession::rate_limits() const {
  EngineCall call(*impl_);
  if (!call) return {0, 0};
  const lt::settings_pack pack = impl_->engine->get_settings();
  // A negative setting is reported as 0.
  auto limit = [&](int name) { return static_cast<std::uint64_t>(std::max(0, pack.get_int(name))); };
  return {limit(lt::settings_pack::download_rate_limit), limit(lt::settings_pack::upload_rate_limit)};
}

std::vector<std::string> TorrentSession::trackers() const {
  std::lock_guard lock(impl_->trackers_mutex);
  return impl_->tracker_list;
}

void TorrentSession::set_trackers(std::vector<std::string> trackers) {
  std::lock_guard lock(impl_->trackers_mutex);
  impl_->tracker_list = std::move(trackers);
}

std::optional<TorrentInfo> TorrentSession::torrent_info(std::string_view info_hash) const {
  EngineCall call(*impl_);
  if (!call) return std::nullopt;
  auto handle = impl_->find(info_hash);
  try {
    if (!handle.is_valid()) return std::nullopt;
    // Null until a magnet's metadata has come, so a known torrent can still give no answer here.
    auto metainfo = handle.torrent_file();
    if (!metainfo) return std::nullopt;
    return torrent_files(hex_of(handle), *metainfo);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<TorrentStatus> TorrentSession::torrent_status(std::string_view info_hash) const {
  EngineCall call(*impl_);
  if (!call) return std::nullopt;
  auto handle = impl_->find(info_hash);
  try {
    if (!handle.is_valid()) return std::nullopt;
    auto st = handle.status(lt::torrent_handle::query_name);
    TorrentStatus out;
    out.state = state_of(st);
    // Finished once the last blocks are in the files, not when the last piece passed its hash.
    const bool written = !st.is_finished || (every_wanted_piece_had(st) && impl_->is_flushed(hex_of(handle)));
    if (!written) {
      // Both the flag and the state are taken back, since `finished` and the remaining time are
      // filled from the flag further down. A paused or failed torrent keeps its state and loses
      // only the flag.
      st.is_finished = false;
      if (out.state == TorrentState::Finished) out.state = TorrentState::Live;
    }
    auto [downloaded, total] = chosen_figures(handle, st);
    out.downloaded = downloaded;
    out.total = total;
    out.uploaded = static_cast<std::uint64_t>(std::max<std::int64_t>(0, st.all_time_upload));
    out.finished = st.is_finished;
    if (st.errc) out.error = st.errc.message();
    if (!st.name.empty()) out.name = text::to_valid_utf8(st.name);
    // Outside this block the speeds, peers and remaining time keep the defaults of
    // `TorrentStatus`.
    if (live(st)) {
      out.download_speed = speed_from_engine(st.download_payload_rate);
      out.upload_speed = speed_from_engine(st.upload_payload_rate);
      out.peers = static_cast<std::uint32_t>(std::max(0, st.num_peers));
      out.eta_secs = eta_seconds(out.total, out.downloaded, out.download_speed, out.finished);
    }
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<TorrentPeer> TorrentSession::peers(std::string_view info_hash) const {
  std::vector<TorrentPeer> out;
  EngineCall call(*impl_);
  if (!call) return out;
  auto handle = impl_->find(info_hash);
  try {
    if (!handle.is_valid() || !live(handle.status({}))) return out;
    std::vector<lt::peer_info> infos;
    handle.get_peer_info(infos);
    for (const auto& p : infos) {
      // Peers still connecting or shaking hands are left out, as the connection is not yet
      // established.
      if (p.flags & (lt::peer_info::connecting | lt::peer_info::handshake)) continue;
      TorrentPeer peer;
      peer.address = address_text(p.ip);
      if (!blank(p.client)) peer.client = text::to_valid_utf8(p.client);
      peer.received = static_cast<std::uint64_t>(std::max<std::int64_t>(0, p.total_download));
      out.push_back(std::move(peer));
    }
  } catch (const std::exception&) {
    // An exception partway drops the peers gathered so far, so the caller gets an empty list, not
    // a partial one.
    return {};
  }
  sort_peers(out);
  return out;
}

std::optional<PieceMap> TorrentSession::piece_map(std::string_view info_hash, std::uint32_t buckets) const {
  EngineCall call(*impl_);
  if (!call) return std::nullopt;
  auto handle = impl_->find(info_hash);
  try {
    if (!handle.is_valid()) return std::nullopt;
    auto st = handle.status(lt::torrent_handle::query_pieces);
    // Without metadata the number of pieces is unknown, and while resume data is checked no map is
    // given.
    if (!st.has_metadata || st.state == lt::torrent_status::checking_resume_data) return std::nullopt;
    const auto total = static_cast<std::uint32_t>(std::max(0, st.pieces.size()));
    // Rounded up to whole bytes: 10 pieces need (10 + 7) / 8 = 2.
    std::vector<std::uint8_t> have((total + 7) / 8, 0);
    for (std::uint32_t i = 0; i < total; ++i) {
      // The first piece takes the highest bit of its byte. Piece 10 goes to byte 1 as 0x80 >> 2 =
      // 0x20.
      if (st.pieces.get_bit(lt::piece_index_t{static_cast<int>(i)})) have[i / 8] |= static_cast<std::uint8_t>(0x80U >> (i % 8));
    }
    return fold_pieces(have, total, buckets);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<std::string> TorrentSession::torrent_trackers(std::string_view info_hash) const {
  std::vector<std::string> out;
  EngineCall call(*impl_);
  if (!call) return out;
  auto handle = impl_->find(info_hash);
  try {
    if (!handle.is_valid()) return out;
    for (const auto& entry : handle.trackers()) out.push_back(entry.url);
  } catch (const std::exception&) {
    return {};
  }
  return out;
}

std::expected<void, TorrentError> TorrentSession::pause(std::string_view info_hash) {
  EngineCall call(*impl_);
  // A stopped session yields a default handle, which is not valid, so it is reported as an unknown
  // torrent as well.
  auto handle = call ? impl_->find(info_hash) : libtorrent::torrent_handle();
  if (!handle.is_valid()) return std::unexpected(torrent_error("unknown torrent"));
  try {
    // Off the engine's queue first, or it starts the torrent again.
    handle.unset_flags(lt::torrent_flags::auto_managed);
    handle.pause();
  } catch (const std::exception&) {
    return std::unexpected(torrent_error("unknown torrent"));
  }
  auto hash = hex_of(handle);
  // The saved entry changes only after the engine took the pause, so a failed call leaves it
  // alone. The resume record is asked for last, once the torrent has its new state.
  impl_->update_paused(hash, true);
  impl_->request_resume(handle);
  return {};
}

std::expected<void, TorrentError> TorrentSession::resume(std::string_view info_hash) {
  EngineCall call(*impl_);
  auto handle = call ? impl_->find(info_hash) : libtorrent::torrent_handle();
  if (!handle.is_valid()) return std::unexpected(torrent_error("unknown torrent"));
  try {
    // Keeps the torrent out of the engine's queue, which could otherwise pause it again after this
    // call.
    handle.unset_flags(lt::torrent_flags::auto_managed);
    handle.resume();
  } catch (const std::exception&) {
    return std::unexpected(torrent_error("unknown torrent"));
  }
  auto hash = hex_of(handle);
  impl_->update_paused(hash, false);
  impl_->request_resume(handle);
  return {};
}

// The text is parsed first, so a malformed hash gets its own error, and the parsed hash gives one
// spelling for the lookups by key below.
std::expected<void, TorrentError> TorrentSession::remove(std::string_view info_hash, bool delete_files) {
  auto hash = parse_info_hash(info_hash);
  if (!hash) return std::unexpected(hash.error());
  EngineCall call(*impl_);
  if (!call) return std::unexpected(torrent_error("the torrent session has stopped"));
  auto handle = impl_->find(info_hash);
  // An inspection's scratch torrent is treated as unknown: removing it here would end a lookup
  // that other calls are waiting on.
  if (!handle.is_valid() || impl_->is_scratch(hash->hex())) return std::unexpected(torrent_error("unknown torrent"));
  // The saved state is dropped before the engine is asked, so it is already forgotten if the
  // removal throws.
  impl_->forget(hash->hex());
  try {
    // Empty flags take the torrent out of the session and leave its downloaded files in place.
    impl_->engine->remove_torrent(handle, delete_files ? lt::session::delete_files : lt::remove_flags_t{});
  } catch (const std::exception& e) {
    return std::unexpected(torrent_error(e.what()));
  }
  return {};
}

}  // namespace nuvex::torrent
