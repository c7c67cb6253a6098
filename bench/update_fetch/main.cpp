// bench-update-fetch: an update package fetched as the installation fetches it (`read_feed_file`
// with the package options: a 256 KiB receive buffer, progress told after every chunk) from nginx
// over HTTPS on loopback, against `curl -o FILE` of the same address in the same run. The package
// (random bytes) is made in a work folder first, outside the timing.
//
//   bench-update-fetch [MiB] [rounds] [work folder]      (defaults: 200, 5, /tmp)
//
// Prints the medians, the ratio and the progress events of one fetch; exits 1 when the fetch takes
// more than 1.1 x curl's median wall time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/update/update_feed.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/nginx.hpp"

namespace {

namespace up = nuvex::app::update;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::stoul(argv[1]) : 200;
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 5;
  const std::filesystem::path base = argc > 3 ? argv[3] : "/tmp";
  const std::filesystem::path work = base / fmt::format("vandu-update-fetch-{}", ::getpid());
  std::filesystem::create_directories(work / "feed");
  if (auto made = nuvex::testing::fixtures::write_content_file(work / "feed" / "vandu.run", mib << 20, 7); !made) {
    std::fprintf(stderr, "bench-update-fetch: %s\n", made.error().c_str());
    std::filesystem::remove_all(work);
    return 2;
  }
  auto nginx = nuvex::testing::launchers::Nginx::start({.root = work / "feed", .limit_rate = 32 * 1024, .tls = true});
  if (!nginx) {
    std::fprintf(stderr, "bench-update-fetch: nginx: %s\n", nginx.error().message.c_str());
    std::filesystem::remove_all(work);
    return 2;
  }
  const std::string address = (*nginx)->https_url("/vandu.run");
  const up::UpdateFeed feed = up::RemoteFeed{nuvex::url::Url::parse((*nginx)->https_url("/")).value()};
  std::size_t events = 0;
  up::FeedReadOptions options{.limit = up::kPackageLimit,
                              .ca_file = (*nginx)->ca_file(),
                              .progress = [&events](std::uint64_t, std::optional<std::uint64_t>) { ++events; },
                              .buffer_size = up::kPackageBufferSize};

  std::vector<double> fetch, curl;
  bool all_passed = true;
  for (int r = 0; r < rounds; ++r) {
    events = 0;
    auto start = Clock::now();
    auto bytes = up::read_feed_file(feed, "vandu.run", options);
    fetch.push_back(seconds_since(start));
    all_passed &= bytes && bytes->size() == mib << 20;

    start = Clock::now();
    auto fetched = nuvex::testing::launchers::run_command(
        {"curl", "-s", "--cacert", (*nginx)->ca_file(), "-o", (work / "curl.run").string(), address}, std::chrono::minutes(5));
    curl.push_back(seconds_since(start));
    all_passed &= fetched && fetched->exit_code == 0;
  }
  std::filesystem::remove_all(work);
  if (!all_passed) {
    std::fprintf(stderr, "bench-update-fetch: a fetch failed\n");
    return 2;
  }
  const double f = median(fetch), c = median(curl);
  std::printf("%zu MiB over HTTPS, %d rounds (medians)\n", mib, rounds);
  std::printf("read_feed_file  %.3f s  %.2f x curl  (%zu progress events)\n", f, f / c, events);
  std::printf("curl -o         %.3f s\n", c);
  return f <= 1.1 * c ? 0 : 1;
}
