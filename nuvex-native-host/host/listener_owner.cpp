/*
 * Finds which user owns a listening TCP port by scanning the text of the kernel's socket tables.
 * `listener_owner` reads the IPv4 table and then the IPv6 one, and `listener_owner_in` walks the
 * rows until one matches in state, port and address. A row that cannot be parsed is skipped rather
 * than ending the search.
 */
#include "nuvex-native-host/host/listener_owner.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace nuvex::native_host::host {
namespace {

constexpr std::string_view kListen = "0A";

// Addresses as the tables write them (hexadecimal, in the kernel's byte order).
bool loopback_or_any(std::string_view address) {
  return address == "0100007F" || address == "00000000" || address == "00000000000000000000000001000000" ||
         address == "00000000000000000000000000000000" || address == "0000000000000000FFFF00000100007F";
}

}  // namespace

std::optional<uid_t> listener_owner_in(std::string_view table, std::uint16_t port) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    if (state != kListen) continue;
    auto colon = local.find(':');
    if (colon == std::string::npos) continue;
    unsigned local_port = 0;
    auto port_text = std::string_view(local).substr(colon + 1);
    // The port is hexadecimal in ordinary digit order: 1F90 is 8080.
    if (std::from_chars(port_text.data(), port_text.data() + port_text.size(), local_port, 16).ec != std::errc{}) {
      continue;
    }
    if (local_port != port || !loopback_or_any(std::string_view(local).substr(0, colon))) continue;
    uid_t owner = 0;
    if (std::from_chars(uid.data(), uid.data() + uid.size(), owner).ec != std::errc{}) continue;
    return owner;
  }
  return std::nullopt;
}

std::optional<uid_t> listener_owner(std::uint16_t port, const std::filesystem::path& proc_net) {
  for (auto name : {"tcp", "tcp6"}) {
    std::ifstream in(proc_net / name);
    // A table may be absent, as tcp6 is without IPv6; the other one still counts.
    if (!in) continue;
    std::string table{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (auto owner = listener_owner_in(table, port)) return owner;
  }
  return std::nullopt;
}

}  // namespace nuvex::native_host::host
