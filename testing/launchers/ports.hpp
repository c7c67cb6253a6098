#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

namespace nuvex::testing::launchers {

class ChildProcess;

// A TCP port on 127.0.0.1 that was free a moment ago (the kernel's pick for port 0).
std::expected<std::uint16_t, std::string> free_port();

// Waits until a process of `child`'s process group listens on `port` (seen in the kernel's socket
// tables, without connecting); fails early when `child` ends.
std::expected<void, std::string> wait_until_listening(std::uint16_t port, ChildProcess& child,
                                                      std::chrono::milliseconds bound = std::chrono::seconds(15));

}  // namespace nuvex::testing::launchers
