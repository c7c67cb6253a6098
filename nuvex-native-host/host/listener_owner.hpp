#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace nuvex::native_host::host {

// The user owning the socket that listens on `port` of 127.0.0.1 or of any address, from the
// kernel's tables (/proc/net/tcp, then tcp6, where ::1, :: and ::ffff:127.0.0.1 count); none
// when nothing listens there.
std::optional<uid_t> listener_owner(std::uint16_t port, const std::filesystem::path& proc_net = "/proc/net");

// The same for the text of one table (the format of /proc/net/tcp or tcp6).
std::optional<uid_t> listener_owner_in(std::string_view table, std::uint16_t port);

// The user owning the accepting end of this process's connection from `client_port` to
// `server_port` on the loopback: the socket the listener made for it (a connection not yet
// accepted counts, as its listener's); none when the tables hold no such socket.
std::optional<uid_t> connection_owner(std::uint16_t server_port, std::uint16_t client_port,
                                      const std::filesystem::path& proc_net = "/proc/net");
std::optional<uid_t> connection_owner_in(std::string_view table, std::uint16_t server_port, std::uint16_t client_port);

}  // namespace nuvex::native_host::host
