#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "nuvex-video/releases/tool_clients.hpp"

namespace nuvex::video::releases {

// The most a checksum file may hold: a broken host must not fill memory.
inline constexpr std::uint64_t kMaxChecksumFileBytes = 1024 * 1024;

// A small text file of a release (a checksum file), fetched with the `download` client
// (redirects followed) and decoded by `decode_body_text`. A failed request is `VideoError::Http`;
// a final status outside 200..299 `VideoError::HttpStatus` with the address as given (the body
// unread); more than 1 MiB `VideoError::Other` "the checksum file {url} is larger than 1 MiB".
std::expected<std::string, VideoError> fetch_text(const ToolClients& clients, std::string_view url,
                                                  std::stop_token stop = {});

}  // namespace nuvex::video::releases
