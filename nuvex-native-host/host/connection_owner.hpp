#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace nuvex::native_host::host {

// The user owning the accepting end of this process's TCP connection from 127.0.0.1:`client_port`
// to 127.0.0.1:`server_port`, asked of the kernel's socket diagnostics for that one socket (a
// connection not yet accepted counts as its listener's); none when the kernel knows no such
// connection or cannot be asked.
std::optional<uid_t> connection_owner(std::uint16_t server_port, std::uint16_t client_port);

}  // namespace nuvex::native_host::host
