/*
 * Checks the status figures with inputs small enough to work out by hand. The piece map cases
 * cover bucket counts, bit order and short data; the others cover clamping, the time left and the
 * order of peers.
 */
#include <gtest/gtest.h>

#include "nuvex-torrent/session/torrent_status.hpp"

namespace nuvex::torrent {
namespace {

TEST(FoldPieces, BucketsOfTheAskedCountOrThePieces) {
  std::vector<std::uint8_t> all(13, 0xFF);  // 104 bits, 100 pieces
  // 160 buckets are asked for but only 100 pieces exist, so each piece gets its own. The 4 spare
  // bits set in the last byte must not be counted.
  auto hundred = fold_pieces(all, 100, 160);
  EXPECT_EQ(hundred.map.size(), 100U);
  EXPECT_EQ(hundred.done, 100U);
  EXPECT_EQ(hundred.total, 100U);
  auto one = fold_pieces(all, 100, 0);
  EXPECT_EQ(one.map, std::vector<float>{1.0F});
  auto none = fold_pieces({}, 0, 160);
  EXPECT_EQ(none.map, std::vector<float>{0.0F});
  EXPECT_EQ(none.done, 0U);
}

TEST(FoldPieces, MostSignificantBitFirstAndMissingBytesAbsent) {
  // Pieces 0 and 9 present; piece 16 onward has no byte.
  std::vector<std::uint8_t> have{0x80, 0x40};
  // Piece 0 falls in the first bucket and piece 9 in the second, one of five each, hence 0.2.
  auto map = fold_pieces(have, 20, 4);  // buckets of 5 pieces
  EXPECT_EQ(map.map, (std::vector<float>{0.2F, 0.2F, 0.0F, 0.0F}));
  EXPECT_EQ(map.done, 2U);
  auto uneven = fold_pieces(std::vector<std::uint8_t>{0xFF}, 3, 2);  // widths 1 and 2
  EXPECT_EQ(uneven.map, (std::vector<float>{1.0F, 1.0F}));
}

TEST(StatusFigures, SpeedsEtaAndLimits) {
  EXPECT_EQ(speed_from_engine(524288), 524288U);
  EXPECT_EQ(speed_from_engine(-5), 0U);
  EXPECT_EQ(eta_seconds(1000, 200, 100, false), 8U);
  // More downloaded than the total gives 0 seconds, not a wrapped difference.
  EXPECT_EQ(eta_seconds(1000, 2000, 100, false), 0U);
  EXPECT_EQ(eta_seconds(1000, 200, 0, false), std::nullopt);
  EXPECT_EQ(eta_seconds(1000, 200, 100, true), std::nullopt);
  EXPECT_EQ(engine_rate_limit(0), 0);
  EXPECT_EQ(engine_rate_limit(1), 1);
  EXPECT_EQ(engine_rate_limit(5000000000ULL), 2147483647);
}

TEST(PeerOrder, MostReceivedFirstThenAddressBytewise) {
  // The two peers with 5 bytes tie, and "1" sorts before "7", so port 10 comes before port 7.
  std::vector<TorrentPeer> peers{{"127.0.0.1:7", {}, 5}, {"127.0.0.1:10", {}, 5}, {"10.0.0.1:1", {}, 9}};
  sort_peers(peers);
  EXPECT_EQ(peers[0].address, "10.0.0.1:1");
  EXPECT_EQ(peers[1].address, "127.0.0.1:10");
  EXPECT_EQ(peers[2].address, "127.0.0.1:7");
}

}  // namespace
}  // namespace nuvex::torrent
