/*
 * Checks that the longer time-out of 90 seconds is chosen by an exact match of the request type,
 * so another case or a trailing space gives the usual 20 seconds.
 */
#include <gtest/gtest.h>

#include "nuvex-native-host/host/message_loop.hpp"

namespace nuvex::native_host::host {
namespace {

using namespace std::chrono_literals;

TEST(RequestTimeOut, OnlyProbeVideoWaitsLonger) {
  struct Row {
    const char* type;
    std::chrono::milliseconds expected;
  } rows[] = {{"probeVideo", 90s}, {"ProbeVideo", 20s}, {"probevideo", 20s}, {"probeVideo ", 20s}, {"download", 20s}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(request_time_out(row.type), row.expected);
  }
}

}  // namespace
}  // namespace nuvex::native_host::host
