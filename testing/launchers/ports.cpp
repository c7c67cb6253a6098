#include "testing/launchers/ports.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "testing/launchers/child_process.hpp"

namespace nuvex::testing::launchers {
namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// The inodes of the sockets listening on `port` (IPv4 and IPv6), from the kernel's tables.
std::set<std::string> listening_inodes(std::uint16_t port) {
  std::set<std::string> out;
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", static_cast<unsigned>(port));
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
        continue;
      }
      if (state == "0A" && local.ends_with(wanted)) out.insert(inode);  // 0A: LISTEN
    }
  }
  return out;
}

// Whether a process of the process group `group` holds one of the sockets.
bool group_holds(pid_t group, const std::set<std::string>& inodes) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    std::getline(stat, text);
    // pid (comm) state ppid pgrp ...: comm may hold spaces, so the fields are read after its ")".
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    long ppid = 0;
    long pgrp = 0;
    if (!(rest >> state >> ppid >> pgrp) || pgrp != group) continue;
    std::error_code fd_ec;
    for (const auto& fd : std::filesystem::directory_iterator(entry.path() / "fd", fd_ec)) {
      std::error_code link_ec;
      const std::string target = std::filesystem::read_symlink(fd.path(), link_ec).string();
      if (link_ec || !target.starts_with("socket:[")) continue;
      if (inodes.contains(target.substr(8, target.size() - 9))) return true;
    }
  }
  return false;
}

// Whether the port listens in a socket of the child's process group (the child leads its own
// group). No connection is made: a connection to test the port would reach whatever program took
// it meanwhile, a passive data port of another test's FTP server for one.
bool child_group_listens(std::uint16_t port, pid_t child) {
  const auto inodes = listening_inodes(port);
  return !inodes.empty() && group_holds(child, inodes);
}

}  // namespace

std::expected<ClosedPort, std::string> ClosedPort::hold() {
  // No SO_REUSEADDR: a server that sets it still cannot bind a port another socket holds.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string("cannot open a socket: ") + std::strerror(errno));
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(std::string("cannot hold a closed port: ") + std::strerror(error));
  }
  return ClosedPort(fd, ntohs(address.sin_port));
}

ClosedPort::ClosedPort(ClosedPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), number_(std::exchange(other.number_, 0)) {}

ClosedPort& ClosedPort::operator=(ClosedPort&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    number_ = std::exchange(other.number_, 0);
  }
  return *this;
}

ClosedPort::~ClosedPort() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint16_t closed_port() {
  static const std::expected<ClosedPort, std::string> held = ClosedPort::hold();
  if (!held) {
    std::fprintf(stderr, "%s\n", held.error().c_str());
    std::abort();
  }
  return held->number();
}

std::expected<std::uint16_t, std::string> free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string("cannot open a socket: ") + std::strerror(errno));
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  const int error = errno;
  ::close(fd);
  if (!ok) return std::unexpected(std::string("cannot pick a free port: ") + std::strerror(error));
  return ntohs(address.sin_port);
}

std::expected<void, std::string> wait_until_listening(std::uint16_t port, ChildProcess& child,
                                                      std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (child_group_listens(port, child.pid())) return {};
    if (!child.running()) return std::unexpected("the server ended before listening on port " + std::to_string(port));
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::unexpected("nothing of the server listened on port " + std::to_string(port) + " in time");
    }
    // The server gives no other sign of readiness than its socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace nuvex::testing::launchers
