#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace nuvex::native_host::host {

// The user owning the accepting end of this process's TCP connection from 127.0.0.1:`client_port`
// to 127.0.0.1:`server_port`, asked of the kernel's socket diagnostics for that one socket (a
// connection not yet accepted counts as its listener's); none when the kernel knows no such
// connection; an error when the kernel cannot be asked here (no socket diagnostics, or a
// confinement that refuses them).
std::expected<std::optional<uid_t>, std::string> connection_owner(std::uint16_t server_port, std::uint16_t client_port);

}  // namespace nuvex::native_host::host
