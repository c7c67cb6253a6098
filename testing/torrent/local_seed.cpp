/*
 * Starts a loopback torrent session with its own temporary state folder, adds the torrent over
 * content already on disk and returns only once the session reports it finished. The returned
 * object owns both folder and session, and its destructor stops the session.
 */
#include "testing/torrent/local_seed.hpp"

#include "testing/fixtures/eventually.hpp"
#include "testing/torrent/make_torrent.hpp"

namespace nuvex::testing::torrent {

std::expected<std::unique_ptr<LocalSeed>, std::string> LocalSeed::start(const std::string& torrent_bytes,
                                                                        const std::filesystem::path& content_parent,
                                                                        LocalSeedOptions options) {
  auto state = fixtures::TempDir::create("seed-state");
  if (!state) return std::unexpected(state.error());
  auto session = nuvex::torrent::TorrentSession::start(state->path(), [](std::string_view) { return true; },
                                                       nuvex::torrent::SessionOptions::loopback());
  if (!session) return std::unexpected(session.error().text());
  (*session)->set_trackers(options.trackers);
  if (options.upload_limit > 0) (*session)->set_rate_limits(0, options.upload_limit);
  engine::records::TorrentSource source =
      engine::records::torrent_source::File{std::vector<std::uint8_t>(torrent_bytes.begin(), torrent_bytes.end())};
  auto hash = (*session)->add_torrent(source, content_parent, std::nullopt, false);
  if (!hash) return std::unexpected("seed: " + hash.error().text());
  auto& s = **session;
  // The status can be absent at first, so that counts as not ready. The port must be known as
  // well, because magnet() puts it into the link.
  bool seeding = fixtures::eventually(
      [&] {
        auto status = s.torrent_status(*hash);
        return status && status->state == nuvex::torrent::TorrentState::Finished && s.listen_port() != 0;
      },
      std::chrono::seconds(120));
  if (!seeding) return std::unexpected("seed: the content in " + content_parent.string() + " did not check as complete");
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<LocalSeed>(new LocalSeed(std::move(*state), std::move(*session), std::move(*hash)));
}

LocalSeed::~LocalSeed() {
  // Stopping here, before the members are destroyed, ends the session while its state folder still
  // exists.
  if (session_) session_->stop();
}

std::string LocalSeed::magnet() const { return magnet_of(info_hash_, port()); }

}  // namespace nuvex::testing::torrent
