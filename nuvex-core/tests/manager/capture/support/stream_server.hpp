#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"
#include "testing/stream_fixtures/stream_fixtures.hpp"

namespace nuvex::core::manager::capture::testing {

// nginx serving the HLS and DASH streams Debian's ffmpeg made (testing/stream_fixtures); a test
// skips without ffmpeg or nginx.
class StreamServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvex::testing::stream_fixtures::ffmpeg_available()) GTEST_SKIP() << "ffmpeg is not installed";
    auto built = nuvex::testing::stream_fixtures::stream_fixtures();
    ASSERT_TRUE(built.has_value()) << built.error();
    NUVEX_LAUNCH_OR_SKIP(nginx, nuvex::testing::launchers::Nginx::start({.root = built->root}));
    (void)nginx;
    nginx_ = std::move(nginx_launch.value());
  }
  std::unique_ptr<nuvex::testing::launchers::Nginx> nginx_;
};

}  // namespace nuvex::core::manager::capture::testing
