// Serves the video pages of testing/video_fixtures/ on loopback for a developer or a script
// (testing/video_fixtures/capture-dumps): prints "origin http://127.0.0.1:PORT", then serves
// until its standard input closes.
#include <cstdio>
#include <iostream>
#include <string>

#include "testing/video_fixtures/video_fixtures.hpp"

int main() {
  auto site = nuvex::testing::video_fixtures::serve_video_fixtures();
  if (!site) {
    std::fprintf(stderr, "vandu-video-pages: %s\n", site.error().message.c_str());
    return 1;
  }
  std::printf("origin %s\n", (*site)->origin.c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
