#include "nuvex-native-host/host/listener_owner.hpp"

#include <charconv>
#include <fstream>
#include <functional>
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

// One socket of a table: its local address and port, its peer's port, its state and its user.
struct Row {
  std::string_view local_address;
  unsigned local_port = 0;
  unsigned remote_port = 0;
  std::string_view state;
  uid_t uid = 0;
};

// "ADDRESS:PORT" with the port in hexadecimal.
bool split_endpoint(std::string_view text, std::string_view& address, unsigned& port) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  address = text.substr(0, colon);
  auto port_text = text.substr(colon + 1);
  return std::from_chars(port_text.data(), port_text.data() + port_text.size(), port, 16).ec == std::errc{};
}

// The user of the first row of the table that `match` accepts.
std::optional<uid_t> first_owner(std::string_view table, const std::function<bool(const Row&)>& match) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    Row row;
    std::string_view remote_address;
    if (!split_endpoint(local, row.local_address, row.local_port)) continue;
    if (!split_endpoint(remote, remote_address, row.remote_port)) continue;
    if (std::from_chars(uid.data(), uid.data() + uid.size(), row.uid).ec != std::errc{}) continue;
    row.state = state;
    if (match(row)) return row.uid;
  }
  return std::nullopt;
}

std::optional<uid_t> first_owner_in_tables(const std::filesystem::path& proc_net,
                                           const std::function<std::optional<uid_t>(std::string_view)>& find) {
  for (auto name : {"tcp", "tcp6"}) {
    std::ifstream in(proc_net / name);
    if (!in) continue;
    std::string table{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (auto owner = find(table)) return owner;
  }
  return std::nullopt;
}

}  // namespace

std::optional<uid_t> listener_owner_in(std::string_view table, std::uint16_t port) {
  return first_owner(table, [port](const Row& row) {
    return row.state == kListen && row.local_port == port && loopback_or_any(row.local_address);
  });
}

std::optional<uid_t> connection_owner_in(std::string_view table, std::uint16_t server_port, std::uint16_t client_port) {
  return first_owner(table, [=](const Row& row) {
    return row.state != kListen && row.local_port == server_port && row.remote_port == client_port &&
           loopback_or_any(row.local_address);
  });
}

std::optional<uid_t> listener_owner(std::uint16_t port, const std::filesystem::path& proc_net) {
  return first_owner_in_tables(proc_net, [port](std::string_view table) { return listener_owner_in(table, port); });
}

std::optional<uid_t> connection_owner(std::uint16_t server_port, std::uint16_t client_port,
                                      const std::filesystem::path& proc_net) {
  return first_owner_in_tables(proc_net, [=](std::string_view table) {
    return connection_owner_in(table, server_port, client_port);
  });
}

}  // namespace nuvex::native_host::host
