#pragma once

#include <gtest/gtest.h>

#include "testing/launchers/launch_error.hpp"

// Starts a real server into `var` (a reference to it) or ends the test: skipped, with the reason,
// when the server's binary is missing; failed, with the server's output, on any other error.
//
//   NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir.path()}));
//   ... nginx.url("/file.bin") ...
#define NUVEX_LAUNCH_OR_SKIP(var, expr)                                                                     \
  auto var##_launch = (expr);                                                                               \
  if (!var##_launch.has_value()) {                                                                          \
    if (var##_launch.error().kind == ::nuvex::testing::launchers::LaunchError::Kind::missing_binary) {      \
      GTEST_SKIP() << var##_launch.error().message;                                                         \
    }                                                                                                       \
    FAIL() << var##_launch.error().message;                                                                 \
  }                                                                                                         \
  auto& var = **var##_launch
