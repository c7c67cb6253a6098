// The details view's piece bar: the have-bits of 10^6 pieces folded into 160 buckets. Prints the
// median and worst of the rounds; exits 1 when the median passes 5 ms.
//
//   bench-torrent-piece-map [pieces] [buckets] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "nuvex-torrent/session/torrent_status.hpp"

int main(int argc, char** argv) {
  const std::uint32_t pieces = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
  const std::uint32_t buckets = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 160;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 200;
  std::mt19937 random(7);
  std::vector<std::uint8_t> have((pieces + 7) / 8);
  for (auto& b : have) b = static_cast<std::uint8_t>(random());
  std::vector<double> times;
  std::uint64_t check = 0;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    auto map = nuvex::torrent::fold_pieces(have, pieces, buckets);
    auto end = std::chrono::steady_clock::now();
    check += map.done;
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("piece map of %u pieces into %u buckets: median %.3f ms, worst %.3f ms (%d rounds, check %llu)\n", pieces,
              buckets, median, times.back(), rounds, static_cast<unsigned long long>(check));
  return median < 5.0 ? 0 : 1;
}
