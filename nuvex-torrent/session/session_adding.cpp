/*
 * Turns a torrent source, either file bytes or a link, into metainfo, and adds torrents to the
 * engine from it. File bytes are parsed directly, a web link is fetched first, and a magnet link
 * needs a scratch torrent in the engine until peers supply its metadata. Answers for links are
 * kept in a map that resolving and adding read, while a plain inspection neither reads nor fills
 * it. Scratch torrents and real ones share the engine, so `scratch_mutex` keeps an add from
 * meeting the scratch torrent of the same hash.
 */
#include <libtorrent/magnet_uri.hpp>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-torrent/metainfo/engine_input.hpp"
#include "nuvex-torrent/metainfo/path_component.hpp"
#include "nuvex-torrent/metainfo/torrent_files.hpp"
#include "nuvex-torrent/session/detail/session_impl.hpp"

namespace nuvex::torrent {
namespace lt = libtorrent;

namespace {

// Reaching this many kept answers empties the whole map, so it stays bounded without tracking
// which answer is oldest.
constexpr std::size_t kResolvedLimit = 64;

std::expected<Resolved, TorrentError> resolved_of_bytes(std::span<const char> bytes) {
  lt::error_code ec;
  auto ti = std::make_shared<lt::torrent_info>(lt::span<const char>(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size())),
                                               ec, lt::from_span);
  if (ec) return std::unexpected(torrent_error(ec.message()));
  auto info = torrent_files(info_hash_hex(ti->info_hashes()), *ti);
  // The shared metainfo is kept beside the readable record, because a later add needs the engine's
  // own object.
  return Resolved{std::move(info), std::move(ti)};
}

// Gives null for a source of file bytes. Callers use that both to tell the two kinds apart and to
// skip the map, which is keyed by link text.
const std::string* url_text(const engine::records::TorrentSource& source) {
  const auto* url = std::get_if<engine::records::torrent_source::Url>(&source);
  return url != nullptr ? &url->link : nullptr;
}

}  // namespace

std::expected<Resolved, TorrentError> TorrentSession::Impl::inspect_magnet(const std::string& link,
                                                                           std::stop_token stop) {
  lt::error_code ec;
  lt::add_torrent_params params = lt::parse_magnet_uri(link, ec);
  if (ec) return std::unexpected(torrent_error(ec.message()));
  const auto hash = info_hash_hex(params.info_hashes);
  if (stop.stop_requested()) return std::unexpected(torrent_error("inspection stopped"));
  // Held through the wait, which ends as soon as the session stops.
  EngineCall call(*this);
  if (!call) return std::unexpected(torrent_error("the torrent session has stopped"));
  lt::torrent_handle handle;
  {
    // An inspection of this hash may already be running. Joining it raises `users`, which keeps
    // the scratch torrent in the engine until this call has left too.
    std::lock_guard lock(scratch_mutex);
    auto found = scratches.find(hash);
    if (found != scratches.end()) {
      ++found->second.users;
      handle = found->second.handle;
    }
  }
  if (!handle.is_valid()) {
    auto existing = find(hash);
    if (existing.is_valid()) {
      auto metainfo = existing.torrent_file();
      if (!metainfo) return std::unexpected(torrent_error("torrent metadata not resolved yet"));
      // A torrent already in the session answers from its own metainfo. No scratch torrent is made
      // and no user counted, so there is nothing to undo on return.
      return Resolved{torrent_files(hash, *metainfo), metainfo};
    }
    // A scratch torrent that downloads nothing: no file is wanted once the metadata comes, it is
    // not queued by the engine and never saved; it goes when the last inspection leaves.
    params.save_path = (folder / "inspecting").string();
    params.flags |= lt::torrent_flags::default_dont_download | lt::torrent_flags::upload_mode;
    apply_flags(params, false);
    std::lock_guard lock(scratch_mutex);
    // Looked up again because the lock was released after the first search, and another inspection
    // may have added the scratch torrent meanwhile. The lock is now held across the add and the
    // insertion, so two inspections cannot both create one.
    auto found = scratches.find(hash);
    if (found != scratches.end()) {
      ++found->second.users;
      handle = found->second.handle;
    } else {
      metadata_lookups.fetch_add(1);
      handle = engine->add_torrent(std::move(params), ec);
      if (ec) return std::unexpected(torrent_error(ec.message()));
      scratches.emplace(hash, Scratch{handle, 1});
    }
  }
  std::shared_ptr<const lt::torrent_info> metainfo;
  std::optional<std::string> failure;
  // The wait ends with metainfo, with a failure, or with neither when a stop came. Its result is
  // not needed, since the two variables tell these cases apart below. An exception from the handle
  // is caught inside the condition, so that the user count is still lowered afterwards.
  wait_for(stop, [&] {
    try {
      auto status = handle.status({});
      if (status.errc) {
        failure = status.errc.message();
        return true;
      }
      metainfo = handle.torrent_file();
    } catch (const std::exception& e) {
      failure = e.what();
      return true;
    }
    return metainfo != nullptr;
  });
  {
    std::lock_guard lock(scratch_mutex);
    auto found = scratches.find(hash);
    // With two inspections of one hash, the first to leave lowers the count from 2 to 1 and the
    // second removes the torrent. The lock keeps a new inspection from joining between the count
    // reaching zero and the entry's erasure.
    if (found != scratches.end() && --found->second.users == 0) {
      if (!stopped) engine->remove_torrent(found->second.handle);
      scratches.erase(found);
    }
  }
  if (failure) return std::unexpected(torrent_error(*failure));
  if (!metainfo) return std::unexpected(torrent_error("inspection stopped"));
  return Resolved{torrent_files(hash, *metainfo), metainfo};
}

std::expected<Resolved, TorrentError> TorrentSession::Impl::inspect_source(const engine::records::TorrentSource& source,
                                                                           std::stop_token stop) {
  if (stopped) return std::unexpected(torrent_error("the torrent session has stopped"));
  if (const auto* file = std::get_if<engine::records::torrent_source::File>(&source)) {
    return resolved_of_bytes({reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size()});
  }
  // The file case has returned above, so the source holds a link here and the pointer can be
  // followed.
  const auto& link = *url_text(source);
  if (is_magnet_link(link)) {
    std::vector<std::string> extra;
    {
      std::lock_guard lock(trackers_mutex);
      // Copied so that the lock is not held through an inspection, which may wait long for peers.
      extra = tracker_list;
    }
    auto input = add_trackers_to_magnet(source, extra);
    return inspect_magnet(std::get<engine_input::Magnet>(input.input).link, std::move(stop));
  }
  metadata_lookups.fetch_add(1);
  auto bytes = options.fetch_link(link, kTorrentLinkLimit, std::move(stop));
  if (!bytes) return std::unexpected(torrent_error(bytes.error()));
  return resolved_of_bytes({bytes->data(), bytes->size()});
}

std::expected<Resolved, TorrentError> TorrentSession::Impl::resolve_source(const engine::records::TorrentSource& source,
                                                                           std::stop_token stop) {
  const std::string* key = url_text(source);
  if (key != nullptr) {
    // The lock covers the search only. Two calls for the same new link may therefore both inspect
    // it, and the later answer replaces the earlier one.
    std::lock_guard lock(resolved_mutex);
    auto found = resolved.find(*key);
    if (found != resolved.end()) return found->second;
  }
  auto result = inspect_source(source, std::move(stop));
  // Failures are not kept, so the next call for the link tries again.
  if (result && key != nullptr) remember_resolved(*key, *result);
  return result;
}

void TorrentSession::Impl::remember_resolved(const std::string& link, const Resolved& answer) {
  std::lock_guard lock(resolved_mutex);
  if (resolved.size() >= kResolvedLimit) resolved.clear();
  // Clearing comes first, so the answer being stored survives it: with 64 held, the map ends with
  // this one alone.
  resolved.insert_or_assign(link, answer);
}

std::expected<TorrentInfo, TorrentError> TorrentSession::inspect(const engine::records::TorrentSource& source,
                                                                 std::stop_token stop) {
  auto result = impl_->inspect_source(source, std::move(stop));
  if (!result) return std::unexpected(result.error());
  return std::move(result->info);
}

std::expected<TorrentInfo, TorrentError> TorrentSession::inspect_and_remember(
    const engine::records::TorrentSource& source, std::stop_token stop) {
  auto result = impl_->inspect_source(source, std::move(stop));
  if (!result) return std::unexpected(result.error());
  // Fills the map without reading it: the source is inspected afresh, and a later resolve or add
  // of the same link starts from this answer.
  if (const std::string* link = url_text(source)) impl_->remember_resolved(*link, *result);
  return std::move(result->info);
}

std::expected<TorrentInfo, TorrentError> TorrentSession::resolve(const engine::records::TorrentSource& source,
                                                                 std::stop_token stop) {
  auto result = impl_->resolve_source(source, std::move(stop));
  if (!result) return std::unexpected(result.error());
  return std::move(result->info);
}

std::expected<std::string, TorrentError> TorrentSession::add_torrent(
    const engine::records::TorrentSource& source, const std::filesystem::path& folder,
    std::optional<std::vector<std::uint64_t>> chosen_files, bool paused, std::stop_token stop) {
  auto& s = *impl_;
  if (s.stopped) return std::unexpected(torrent_error("the torrent session has stopped"));
  // The lookup comes before the engine call is taken, and it may answer from the map at once or
  // wait for the network. A stop is therefore checked again after it.
  auto resolved = s.resolve_source(source, stop);
  if (!resolved) return std::unexpected(resolved.error());
  if (stop.stop_requested()) return std::unexpected(torrent_error("torrent was not added"));
  EngineCall call(s);
  if (!call) return std::unexpected(torrent_error("the torrent session has stopped"));
  const auto& info = resolved->info;

  lt::add_torrent_params params;
  // The engine gets its own copy, because the resolved metainfo is const and may be shared with
  // the map.
  params.ti = std::make_shared<lt::torrent_info>(*resolved->metainfo);
  params.save_path = text::to_valid_utf8(torrent_output_folder(folder, info).string());
  apply_flags(params, paused);
  apply_layout(params, info, chosen_files);
  // A private torrent keeps its own trackers (a magnet's own included): another one would
  // announce it in public.
  if (params.ti->priv()) {
    if (const std::string* link = url_text(source); link != nullptr && is_magnet_link(*link)) {
      auto own_input = add_trackers_to_magnet(source, {});
      lt::error_code ec;
      auto own = lt::parse_magnet_uri(std::get<engine_input::Magnet>(own_input.input).link, ec);
      // An empty extra list leaves the link's own trackers only. If the link fails to parse, the
      // list in `params` stays as it was.
      if (!ec) params.trackers = own.trackers;
    }
  } else {
    std::vector<std::string> extra;
    {
      std::lock_guard lock(s.trackers_mutex);
      extra = s.tracker_list;
    }
    auto input = add_trackers_to_magnet(source, extra);
    if (const auto* magnet = std::get_if<engine_input::Magnet>(&input.input)) {
      lt::error_code ec;
      auto link = lt::parse_magnet_uri(magnet->link, ec);
      if (!ec) params.trackers = link.trackers;
    } else if (input.extra_trackers) {
      params.trackers = *input.extra_trackers;
    }
  }
  // The peers a magnet link names ("x.pe"), given to the torrent whether it is new or was
  // already in the session.
  std::vector<lt::tcp::endpoint> named_peers;
  if (const std::string* link = url_text(source); link != nullptr && is_magnet_link(*link)) {
    lt::error_code ec;
    auto parsed = lt::parse_magnet_uri(std::get<engine_input::Magnet>(add_trackers_to_magnet(source, {}).input).link, ec);
    if (!ec) named_peers = parsed.peers;
  }
  // These join the parameters for a new torrent; the `connect_peer` calls after the add serve one
  // that was already there.
  params.peers = named_peers;
  // An inspection of the same magnet holds a scratch torrent of this hash, which the engine would
  // hand back as the added one: wait until it is gone, and add while no new one can start.
  lt::error_code ec;
  lt::torrent_handle handle;
  for (;;) {
    if (!s.wait_for(stop, [&] { return !s.is_scratch(info.info_hash); })) {
      return std::unexpected(torrent_error("torrent was not added"));
    }
    std::lock_guard lock(s.scratch_mutex);
    // The wait gives no hold on the map once it returns, so a new inspection may have begun.
    // Checking again under the lock and adding while still holding it closes that gap; a scratch
    // torrent found here sends the loop back to waiting.
    if (s.scratches.contains(info.info_hash)) continue;
    if (s.stopped) return std::unexpected(torrent_error("the torrent session has stopped"));
    // `params` is moved from here, which is sound in a loop only because the break follows
    // directly.
    handle = s.engine->add_torrent(std::move(params), ec);
    break;
  }
  if (ec) return std::unexpected(torrent_error(ec.message()));
  if (!handle.is_valid()) return std::unexpected(torrent_error("torrent was not added"));
  try {
    // Naming peers is a help, not a condition: an exception here ends the attempts but the torrent
    // stays added.
    for (const auto& peer : named_peers) handle.connect_peer(peer);
  } catch (const std::exception&) {
  }
  state::SessionEntry entry;
  entry.info_hash = info.info_hash;
  entry.save_path = text::to_valid_utf8(torrent_output_folder(folder, info).string());
  entry.paused = paused;
  // Priorities are read back from the engine and saved only when a choice was made; otherwise the
  // entry's list stays empty.
  if (chosen_files) {
    try {
      for (auto p : handle.get_file_priorities()) entry.file_priorities.push_back(static_cast<std::uint8_t>(p));
    } catch (const std::exception&) {
    }
  }
  s.remember(handle, entry);
  return info.info_hash;
}

}  // namespace nuvex::torrent
