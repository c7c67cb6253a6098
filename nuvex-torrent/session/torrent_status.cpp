/*
 * Turns raw torrent figures into what a status report shows: speeds and limits are clamped, the
 * time left is estimated, have-bits become shares per bucket and peers get a fixed order. The
 * functions hold no state and do not call one another.
 */
#include "nuvex-torrent/session/torrent_status.hpp"

#include <algorithm>
#include <limits>

namespace nuvex::torrent {

std::uint64_t speed_from_engine(long long bytes_per_second) {
  return bytes_per_second < 0 ? 0 : static_cast<std::uint64_t>(bytes_per_second);
}

std::optional<std::uint64_t> eta_seconds(std::uint64_t total, std::uint64_t downloaded, std::uint64_t speed,
                                         bool finished) {
  if (finished || speed < 1) return std::nullopt;
  // More downloaded than the total counts as nothing left, since the unsigned subtraction would
  // wrap. The division rounds down: 800 bytes left at 300 per second gives 2.
  std::uint64_t left = downloaded > total ? 0 : total - downloaded;
  return left / speed;
}

PieceMap fold_pieces(std::span<const std::uint8_t> have, std::uint32_t total, std::uint32_t buckets) {
  PieceMap out;
  out.total = total;
  // At least one bucket, so the divisions by count are defined even without pieces; no more
  // buckets than pieces, so none is empty when there are pieces.
  std::uint64_t count = buckets == 0 ? 1 : std::max<std::uint64_t>(1, std::min<std::uint64_t>(buckets, total));
  out.map.reserve(count);
  const std::uint64_t t = total;
  const std::uint64_t bits_present = static_cast<std::uint64_t>(have.size()) * 8;
  for (std::uint64_t k = 0; k < count; ++k) {
    // Neighbouring buckets share a bound, so each piece is counted once: 3 pieces in 2 buckets
    // give 0 to 1 and 1 to 3. The product needs 64 bits.
    std::uint64_t begin = k * t / count;
    std::uint64_t end = (k + 1) * t / count;
    std::uint64_t present = 0;
    std::uint64_t i = begin;
    // Only the reading stops at the end of the data; the share below still divides by the full
    // bucket width.
    std::uint64_t readable = std::min(end, bits_present);
    // Whole bytes at a time where the bucket covers them.
    while (i < readable && (i & 7) != 0) present += (have[i >> 3] >> (7 - (i & 7))) & 1, ++i;
    while (i + 8 <= readable) present += static_cast<std::uint64_t>(__builtin_popcount(have[i >> 3])), i += 8;
    while (i < readable) present += (have[i >> 3] >> (7 - (i & 7))) & 1, ++i;
    out.done += static_cast<std::uint32_t>(present);
    out.map.push_back(end > begin ? static_cast<float>(present) / static_cast<float>(end - begin) : 0.0F);
  }
  return out;
}

void sort_peers(std::vector<TorrentPeer>& peers) {
  std::sort(peers.begin(), peers.end(), [](const TorrentPeer& a, const TorrentPeer& b) {
    if (a.received != b.received) return a.received > b.received;
    return a.address < b.address;
  });
}

int engine_rate_limit(std::uint64_t bytes_per_second) {
  constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  return static_cast<int>(std::min(bytes_per_second, most));
}

}  // namespace nuvex::torrent
