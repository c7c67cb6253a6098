/*
 * Feeds fixed socket tables in the layout of Linux's /proc/net/tcp and /proc/net/tcp6 to the
 * parser and checks which user id it reports for a port. No real socket is opened, so the result
 * does not depend on the machine.
 */
#include "nuvex-native-host/host/listener_owner.hpp"

#include <gtest/gtest.h>

namespace nuvex::native_host::host {
namespace {

// Ports are hexadecimal, so 1F90 is 8080. State 0A is listening and 01 is connected. Addresses are
// little-endian words: 0100007F is 127.0.0.1. Every row has its own uid, so a match on the wrong
// row shows.
constexpr const char* kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0\n"
    "   1: 0100007F:1F91 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 2 1 0\n"
    "   2: 00000000:1F92 00000000:0000 0A 00000000:00000000 00:00000000 00000000    33        0 3 1 0\n"
    "   3: 0101A8C0:1F93 00000000:0000 0A 00000000:00000000 00:00000000 00000000    44        0 4 1 0\n";

constexpr const char* kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:1F94 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000    65534        0 5 1 0\n";

TEST(ListenerOwner, ReadsTheListeningSocketOnLoopbackOrAnyAddress) {
  EXPECT_EQ(listener_owner_in(kTcp, 0x1F90), 1000u);
  EXPECT_EQ(listener_owner_in(kTcp, 0x1F91), std::nullopt) << "a connected socket is no listener";
  EXPECT_EQ(listener_owner_in(kTcp, 0x1F92), 33u) << "any address";
  EXPECT_EQ(listener_owner_in(kTcp, 0x1F93), std::nullopt) << "another address";
  EXPECT_EQ(listener_owner_in(kTcp6, 0x1F94), 65534u);
  EXPECT_EQ(listener_owner_in("", 0x1F90), std::nullopt);
}

}  // namespace
}  // namespace nuvex::native_host::host
