/*
 * Passes argument lists straight to the flag's parser, which returns a value or an error text; no
 * program is started.
 */
#include <gtest/gtest.h>

#include "app/testbridge/relay_outbox.hpp"

namespace nuvex::app::testbridge {
namespace {

TEST(RelayOutboxFlag, OnlyALoopbackAddressIsTaken) {
  // Leaving the flag out is no error.
  EXPECT_TRUE(use_test_bridge_relay_outbox({"vandu", "--test-bridge=127.0.0.1:0"}).has_value());
  auto missing = use_test_bridge_relay_outbox({"vandu", "--relay-outbox"});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "--relay-outbox needs an address");
  // A private network address is not loopback, so it is refused and quoted.
  auto remote = use_test_bridge_relay_outbox({"vandu", "--relay-outbox", "http://192.168.1.20:8080"});
  ASSERT_FALSE(remote.has_value());
  EXPECT_NE(remote.error().find("http://192.168.1.20:8080"), std::string::npos) << remote.error();
}

}  // namespace
}  // namespace nuvex::app::testbridge
