#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::engine::transfer {
namespace {

namespace fs = std::filesystem;
namespace fixtures = testing::fixtures;
using test::loopback_engine;
using test::request_for;
using test::start_job;
// The lengths of the ranges nginx served for `target` with 206, in the order it logged them.
std::vector<std::uint64_t> served_range_lengths(const fs::path& log, const std::string& target) {
  std::vector<std::uint64_t> lengths;
  std::ifstream in(log);
  const std::regex line_rule("\"GET " + target + " HTTP/1\\.1\" 206 .*range=\"bytes=([0-9]+)-([0-9]+)\"");
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, line_rule)) {
      lengths.push_back(std::stoull(m[2].str()) - std::stoull(m[1].str()) + 1);
    }
  }
  return lengths;
}

// nginx allows three connections per address and answers a fourth with 503: the download learns
// the limit, finishes on three connections with the right bytes, and its range requests stay
// bounded while they grow with the rate each connection measures.
TEST(ServerLimit, ThreeConnectionsPerAddressAreLearnedAndTheFileCompletes) {
  auto www = fixtures::TempDir::create("limit-www").value();
  auto out = fixtures::TempDir::create("limit-out").value();
  auto file = fixtures::write_content_file(www / "f.bin", 48 * MiB, 9);
  ASSERT_TRUE(file.has_value()) << file.error();
  NUVEX_LAUNCH_OR_SKIP(nginx, testing::launchers::Nginx::start({.root = www.path(), .limit_rate = 4 * MiB}));
  auto request = request_for(nginx.url("/three/f.bin"), out.path());
  request.connections = 8;
  auto job = start_job(loopback_engine(), request);

  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(fixtures::sha256_file_hex(out / "f.bin").value_or(""), file->sha256);
  // The first batch opens four connections at once and nginx refuses the fourth at once, on a
  // busy machine before the other two new ones have read their heads: the refusal is judged once
  // they have, by the most connections open at once since the refusal (near the end, workers run
  // out of work and leave before the judgement), so the first limit learned is not below three
  // whatever the load. (It may be above:
  // nginx counts only connections with a request in progress, and a connection between two
  // ranged requests is idle to it, so the first refusal may come later with more connections
  // open; each refusal after it lowers the limit towards three.)
  const auto limits = job.all<core::job_event::ServerLimit>();
  ASSERT_FALSE(limits.empty());
  std::string seen;
  for (const auto& limit : limits) seen += std::to_string(limit.connections) + " ";
  EXPECT_GE(limits.front().connections, 3u) << "limits reported: " << seen;

  const auto lengths = served_range_lengths(nginx.folder() / "access.log", "/three/f.bin");
  ASSERT_GE(lengths.size(), 4u);
  for (const auto length : lengths) EXPECT_LE(length, 16 * MiB);
  EXPECT_LE(lengths.front(), 4 * MiB);
  EXPECT_GT(*std::max_element(lengths.begin(), lengths.end()), 4 * MiB)
      << "requests did not grow with a measured rate of about 4 MiB/s per connection";
}

}  // namespace
}  // namespace nuvex::engine::transfer
