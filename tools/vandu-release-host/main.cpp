// vandu-release-host: the release host stand-in on loopback for the pages' scenarios and by hand.
// Prints "release-host https://127.0.0.1:PORT ca FILE" and serves until its standard input
// closes. It publishes nothing until it reads the line "publish": then yt-dlp's unpacked build
// (Debian's yt-dlp), deno (a stand-in answering "deno 2.1.4") and ffmpeg (Debian's ffmpeg and
// ffprobe) as the product asks for them, and prints "published".
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "testing/fixtures/temp_dir.hpp"
#include "testing/release_host/published_tools.hpp"

namespace rh = nuvex::testing::release_host;

int main() {
  auto host = rh::ReleaseHost::start();
  if (!host) {
    std::fprintf(stderr, "vandu-release-host: %s\n", host.error().c_str());
    return 1;
  }
  auto work = nuvex::testing::fixtures::TempDir::create("release-host");
  if (!work) {
    std::fprintf(stderr, "vandu-release-host: %s\n", work.error().c_str());
    return 1;
  }
  std::printf("release-host %s ca %s\n", (*host)->base().c_str(), (*host)->ca_file().c_str());
  std::fflush(stdout);
  const rh::PublishedTools published{**host, work->path() / "made"};
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line != "publish") continue;
    auto ytdlp = rh::ytdlp_unpacked_zip();
    if (!ytdlp) {
      std::fprintf(stderr, "vandu-release-host: %s\n", ytdlp.error().c_str());
      return 1;
    }
    const std::string digest = rh::sha256_of(*ytdlp);
    (*host)->publish(rh::kNightlyRepo, rh::kYtdlpTag,
                     {{rh::kYtdlpZip, *ytdlp}, {"SHA2-256SUMS", rh::sha256sum_lines({{rh::kYtdlpZip, digest}})}});
    published.deno();
    published.ffmpeg();
    std::printf("published\n");
    std::fflush(stdout);
  }
  return 0;
}
