/*
 * Runs a torrent session over a temporary state folder and can start it again over the same
 * folder, so a test can see what survived. A start that fails leaves the session pointer null,
 * which a test can assert on.
 */
#include "support/swarm.hpp"

#include <random>

#include "testing/fixtures/eventually.hpp"

namespace nuvex::torrent::test {

namespace {
KeepTest keep_all_or(KeepTest keep) {
  return keep ? keep : KeepTest([](std::string_view) { return true; });
}
}  // namespace

Downloader::Downloader(SessionOptions o, KeepTest keep) : options(std::move(o)) {
  // Passes the options member, because o has already been moved from.
  auto started = TorrentSession::start(state.path(), keep_all_or(std::move(keep)), options);
  if (started) session = std::move(*started);
}

void Downloader::restart(KeepTest keep) {
  // The old session is stopped and let go before the next start opens its state folder.
  if (session) session->stop();
  session.reset();
  auto started = TorrentSession::start(state.path(), keep_all_or(std::move(keep)), options);
  if (started) session = std::move(*started);
}

bool Downloader::finished(const std::string& hash, std::chrono::seconds bound) const {
  return testing::fixtures::eventually(
      [&] {
        auto status = session->torrent_status(hash);
        return status && status->finished && status->state == TorrentState::Finished;
      },
      bound);
}

std::string noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  // The standard fixes the output of mt19937 for a given seed, so the bytes are the same on each
  // platform.
  for (auto& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

}  // namespace nuvex::torrent::test
