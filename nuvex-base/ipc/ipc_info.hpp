#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::ipc {

// The file in the data folder that holds the record below.
inline constexpr std::string_view kIpcFileName = "ipc.json";

// The record in "ipc.json" through which the native host finds the desktop program's loopback
// endpoint: the port on 127.0.0.1, the bearer token (64 lower-case hex characters; never
// logged), the process id and the application's version. Every key is required; written as
// indented text. The endpoint and the host both use this one descriptor.
struct IpcInfo {
  std::uint16_t port = 0;
  std::string token;
  std::uint32_t pid = 0;
  std::string version;
  friend bool operator==(const IpcInfo&, const IpcInfo&) = default;
};

constexpr auto json_record(std::type_identity<IpcInfo>) {
  using json::field;
  return json::record<IpcInfo>("IpcInfo", field("port", &IpcInfo::port), field("token", &IpcInfo::token),
                               field("pid", &IpcInfo::pid), field("version", &IpcInfo::version));
}

}  // namespace nuvex::ipc
