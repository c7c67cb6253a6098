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

}  // namespace nuvex::native_host::host
