/*
 * Checks how the PC's own network is described, in two stages. The first turns adapter JSON into a
 * medium, a gateway and a subnet, taken from the entry with the best default route. The second
 * builds that same JSON from the kernel's /sys and /proc files, which the tests recreate in a
 * temporary folder, and then runs it through the first stage. Both stages are table-driven, and
 * bad input is expected to give an empty answer or to be passed over.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/netinfo/network_adapters.hpp"
#include "nuvex-engine/relay/netinfo/pc_network_from_adapters.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::relay::netinfo {
namespace {

struct NetworkCase {
  // Also becomes part of the gtest test name, so it may hold only letters, digits and underscores
  // and must be unique within its table.
  const char* name;
  const char* output;  // the adapter query's output
  // Medium, gateway and subnet, in that order; a part that could not be worked out is nullopt.
  PcNetwork network;
};

// gtest finds this through the type's namespace and prints the short name in place of the raw
// bytes of the struct.
void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.name; }

class FromAdapters : public ::testing::TestWithParam<NetworkCase> {};

// Only entries with both a gateway and a metric compete. The lowest metric wins, so 25 beats 35,
// and the earlier entry wins a tie.
TEST_P(FromAdapters, PicksTheDefaultRouteAndDescribesIt) {
  EXPECT_EQ(pc_network_from_adapters(GetParam().output), GetParam().network);
}

// A medium that contains "802.11" anywhere becomes "wifi", while "802.3" becomes "ethernet". Other
// words pass through unchanged, the empty text included.
constexpr const char* kWifi = R"({"desc":"Intel Wi-Fi 6","alias":"Wi-Fi","ip":"192.168.1.23","prefix":24,"gw":"192.168.1.1","metric":35,"media":"Native 802.11"})";

// The subnet is the address with its host bits cleared. For prefix_20 the mask leaves the top four
// bits of the third part, so 47 & 240 = 32 and the last part becomes 0. A prefix of 40 clears
// nothing but is still written out, whereas 300 disqualifies the entire entry, as do a list for
// the gateway and a metric of 4294967296. The largest metric accepted is 4294967295. A skipped
// entry doesn't spoil the others in its array: the next usable one is chosen even though its
// metric is worse.
INSTANTIATE_TEST_SUITE_P(
    Netinfo, FromAdapters,
    ::testing::Values(
        NetworkCase{"one_object", kWifi, {"wifi", "192.168.1.1", "192.168.1.0/24"}},
        NetworkCase{"array_of_one", R"([{"ip":"10.0.0.7","prefix":8,"gw":"10.0.0.1","metric":5,"media":"802.3"}])", {"ethernet", "10.0.0.1", "10.0.0.0/8"}},
        NetworkCase{"empty_output", "", {}},
        NetworkCase{"not_json", "Get-NetRoute : not found", {}},
        NetworkCase{"a_number", "5", {}},
        NetworkCase{"ethernet_25_beats_wifi_35",
                    R"([{"ip":"192.168.1.23","prefix":24,"gw":"192.168.1.1","metric":35,"media":"Native 802.11"},)"
                    R"({"ip":"10.1.2.3","prefix":16,"gw":"10.1.0.1","metric":25,"media":"802.3"}])",
                    {"ethernet", "10.1.0.1", "10.1.0.0/16"}},
        NetworkCase{"a_tie_goes_to_the_first",
                    R"([{"gw":"10.0.0.1","metric":20,"media":"802.3"},{"gw":"10.0.0.2","metric":20,"media":"802.11"}])",
                    {"ethernet", "10.0.0.1", std::nullopt}},
        NetworkCase{"no_metric_or_no_gateway_is_never_chosen",
                    R"([{"gw":"10.0.0.1","media":"802.3"},{"metric":1,"media":"802.3","gw":null},{"gw":"10.0.0.3","metric":90,"media":"802.11"}])",
                    {"wifi", "10.0.0.3", std::nullopt}},
        NetworkCase{"no_candidate", R"([{"gw":"10.0.0.1","media":"802.3"},{"metric":1,"media":"802.3"}])", {}},
        NetworkCase{"prefix_32", R"({"ip":"192.168.1.23","prefix":32,"gw":"192.168.1.1","metric":1})", {std::nullopt, "192.168.1.1", "192.168.1.23/32"}},
        NetworkCase{"prefix_0", R"({"ip":"192.168.1.23","prefix":0,"gw":"192.168.1.1","metric":1})", {std::nullopt, "192.168.1.1", "0.0.0.0/0"}},
        NetworkCase{"prefix_above_32_keeps_the_address", R"({"ip":"192.168.1.23","prefix":40,"gw":"g","metric":1})", {std::nullopt, "g", "192.168.1.23/40"}},
        NetworkCase{"prefix_20", R"({"ip":"172.16.47.200","prefix":20,"gw":"g","metric":1})", {std::nullopt, "g", "172.16.32.0/20"}},
        NetworkCase{"no_ipv4_address", R"({"prefix":24,"gw":"192.168.1.1","metric":1,"media":"802.3"})", {"ethernet", "192.168.1.1", std::nullopt}},
        NetworkCase{"ipv6_address", R"({"ip":"fe80::1","prefix":64,"gw":"fe80::2","metric":1,"media":"802.3"})", {"ethernet", "fe80::2", std::nullopt}},
        NetworkCase{"leading_zero", R"({"ip":"192.168.01.2","prefix":24,"gw":"g","metric":1})", {std::nullopt, "g", std::nullopt}},
        NetworkCase{"part_above_255", R"({"ip":"256.1.1.1","prefix":24,"gw":"g","metric":1})", {std::nullopt, "g", std::nullopt}},
        NetworkCase{"three_parts", R"({"ip":"10.1.1","prefix":24,"gw":"g","metric":1})", {std::nullopt, "g", std::nullopt}},
        NetworkCase{"no_prefix", R"({"ip":"10.1.1.1","gw":"g","metric":1})", {std::nullopt, "g", std::nullopt}},
        NetworkCase{"words_around_802_11", R"({"gw":"g","metric":1,"media":"Wireless LAN 802.11ax adapter"})", {"wifi", "g", std::nullopt}},
        NetworkCase{"exactly_802_3", R"({"gw":"g","metric":1,"media":"802.3"})", {"ethernet", "g", std::nullopt}},
        NetworkCase{"other_media_unchanged", R"({"gw":"g","metric":1,"media":"Wireless WAN"})", {"Wireless WAN", "g", std::nullopt}},
        NetworkCase{"empty_media_stays_empty", R"({"gw":"g","metric":1,"media":""})", {"", "g", std::nullopt}},
        NetworkCase{"prefix_300_is_skipped",
                    R"([{"ip":"10.0.0.5","prefix":300,"gw":"10.0.0.1","metric":1,"media":"802.3"},{"gw":"10.9.0.1","metric":9,"media":"802.11"}])",
                    {"wifi", "10.9.0.1", std::nullopt}},
        NetworkCase{"a_list_as_gw_is_skipped",
                    R"([{"gw":["10.0.0.1","10.0.0.2"],"metric":1,"media":"802.3"},{"gw":"10.9.0.1","metric":9,"media":"802.11"}])",
                    {"wifi", "10.9.0.1", std::nullopt}},
        NetworkCase{"metric_beyond_32_bits_is_skipped",
                    R"([{"gw":"10.0.0.1","metric":4294967296,"media":"802.3"},{"gw":"10.9.0.1","metric":-1},{"gw":"10.9.0.2","metric":4294967295}])",
                    {std::nullopt, "10.9.0.2", std::nullopt}},
        NetworkCase{"a_single_bad_object_gives_none", R"({"gw":"10.0.0.1","metric":1,"prefix":"24"})", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A made-up /sys and /proc: each file with its content.
struct Tree {
  // Paths are relative to the root of the temporary folder. A name ending in "/.dir" stands for an
  // empty folder, needed where the mere presence of a folder is the signal, as with "wireless".
  std::vector<std::pair<std::string, std::string>> files;
  // Address and prefix by interface name. They are handed to the query through a callback, since
  // the files of the tree don't contain them.
  std::map<std::string, Ipv4Address> addresses;
};

// The heading line that the kernel writes above its routes; the columns are separated by tabs.
constexpr const char* kRouteHeading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct TreeCase {
  const char* name;
  Tree tree;
  // Compared as text, so the order of the keys and of the interfaces is part of what is checked.
  // It is one object for a single interface, an array for more, and empty for none.
  const char* adapters;  // the query's output
  PcNetwork network;
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class FromKernel : public ::testing::TestWithParam<TreeCase> {};

TEST_P(FromKernel, ReadsTheUpInterfacesTheirRoutesAndAddresses) {
  auto dir = testing::fixtures::TempDir::create("netinfo");
  ASSERT_TRUE(dir) << dir.error();
  for (const auto& [path, content] : GetParam().tree.files) {
    const auto file = dir->path() / path;
    // An ofstream doesn't create missing folders, so without this the file would silently not be
    // written.
    std::filesystem::create_directories(file.parent_path());
    if (file.filename() == ".dir") continue;  // only the folder
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the query reads it.
    std::ofstream(file) << content;
  }
  // The temporary folder takes the place of the file system's root, which keeps the real machine's
  // interfaces out of the result.
  AdapterQuery query{dir->path(), [&] { return GetParam().tree.addresses; }};
  EXPECT_EQ(query_network_adapters(query), GetParam().adapters);
  // Runs the query again and takes its text through the choice of the default route, joining the
  // two stages.
  EXPECT_EQ(read_pc_network(query), GetParam().network);
}

// Gateways in the route table are hexadecimal with the lowest byte first: 0101A8C0 read from the
// right is C0, A8, 01, 01, or 192, 168, 1, 1. A default route has destination 00000000 and needs
// the "up" bit in its flags, so 0003 counts and 0002 doesn't. Of two defaults on one interface,
// metric 50 beats 700 although it is listed later. Interfaces whose state is "down" or "unknown"
// are left out; one that is up but has no default route is still listed, with nulls, and can't be
// chosen.
INSTANTIATE_TEST_SUITE_P(
    Netinfo, FromKernel,
    ::testing::Values(
        TreeCase{"ethernet_and_wifi",
                 {{{"sys/class/net/eth0/operstate", "up\n"},
                   {"sys/class/net/eth0/type", "1\n"},
                   {"sys/class/net/wlan0/operstate", "up\n"},
                   {"sys/class/net/wlan0/type", "1\n"},
                   {"sys/class/net/wlan0/wireless/.dir", ""},
                   {"sys/class/net/lo/operstate", "unknown\n"},
                   {"sys/class/net/lo/type", "772\n"},
                   {"sys/class/net/docker0/operstate", "down\n"},
                   {"proc/net/route", std::string(kRouteHeading) +
                                          "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                          "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                                          "wlan0\t00000000\t010AA8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"}},
                  {{"eth0", {"192.168.1.23", 24}}, {"wlan0", {"192.168.10.5", 24}}, {"lo", {"127.0.0.1", 8}}}},
                 R"([{"desc":null,"alias":"eth0","ip":"192.168.1.23","prefix":24,"gw":"192.168.1.1","metric":100,"media":"802.3"},)"
                 R"({"desc":null,"alias":"wlan0","ip":"192.168.10.5","prefix":24,"gw":"192.168.10.1","metric":600,"media":"802.11"}])",
                 {"ethernet", "192.168.1.1", "192.168.1.0/24"}},
        TreeCase{"one_up_interface_is_an_object_alone",
                 {{{"sys/class/net/wlp2s0/operstate", "up\n"},
                   {"sys/class/net/wlp2s0/phy80211", "phy0"},
                   {"proc/net/route", std::string(kRouteHeading) +
                                          "wlp2s0\t00000000\t0100000A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n"
                                          "wlp2s0\t00000000\t0200000A\t0003\t0\t0\t50\t00000000\t0\t0\t0\n"}},
                  {{"wlp2s0", {"10.0.0.9", 8}}}},
                 R"({"desc":null,"alias":"wlp2s0","ip":"10.0.0.9","prefix":8,"gw":"10.0.0.2","metric":50,"media":"802.11"})",
                 {"wifi", "10.0.0.2", "10.0.0.0/8"}},
        TreeCase{"nothing_up", {{{"sys/class/net/eth0/operstate", "down\n"}}, {}}, "", {}},
        TreeCase{"no_route_table",
                 {{{"sys/class/net/tun0/operstate", "up\n"}, {"sys/class/net/tun0/type", "65534\n"}}, {}},
                 R"({"desc":null,"alias":"tun0","ip":null,"prefix":null,"gw":null,"metric":null,"media":"65534"})", {}},
        TreeCase{"a_route_that_is_down_is_no_default",
                 {{{"sys/class/net/eth0/operstate", "up\n"},
                   {"sys/class/net/eth0/type", "1\n"},
                   {"proc/net/route", std::string(kRouteHeading) + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t1\t00000000\t0\t0\t0\n"}},
                  {}},
                 R"({"desc":null,"alias":"eth0","ip":null,"prefix":null,"gw":null,"metric":null,"media":"802.3"})", {}},
        TreeCase{"no_sys_folder", {{}, {}}, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Netinfo, ThisMachinesAnswerIsJsonOrNothing) {
  // The real interfaces are unknown to the test, so only the form can be checked. Empty text is a
  // valid answer, given when no interface is up.
  const std::string output = query_network_adapters();
  if (!output.empty()) {
    EXPECT_TRUE(json::parse(output)) << output;
  }
}

}  // namespace
}  // namespace nuvex::engine::relay::netinfo
