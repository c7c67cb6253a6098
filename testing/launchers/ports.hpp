#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

namespace nuvex::testing::launchers {

class ChildProcess;

// A TCP port on 127.0.0.1 that was free a moment ago (the kernel's pick for port 0).
std::expected<std::uint16_t, std::string> free_port();

// A port of 127.0.0.1 held bound, never listening, while the object lives: a connection to it is
// refused, and no other program (a server of a test running beside) can take it meanwhile, as
// it could a port from `free_port` that a test expects to stay closed.
class ClosedPort {
 public:
  static std::expected<ClosedPort, std::string> hold();
  ClosedPort(ClosedPort&& other) noexcept;
  ClosedPort& operator=(ClosedPort&& other) noexcept;
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  ~ClosedPort();

  std::uint16_t number() const { return number_; }

 private:
  ClosedPort(int fd, std::uint16_t number) : fd_(fd), number_(number) {}
  int fd_ = -1;
  std::uint16_t number_ = 0;
};

// A closed port held for the rest of the process (one for every caller).
std::uint16_t closed_port();

// Waits until a process of `child`'s process group listens on `port` (seen in the kernel's socket
// tables, without connecting); fails early when `child` ends.
std::expected<void, std::string> wait_until_listening(std::uint16_t port, ChildProcess& child,
                                                      std::chrono::milliseconds bound = std::chrono::seconds(15));

}  // namespace nuvex::testing::launchers
