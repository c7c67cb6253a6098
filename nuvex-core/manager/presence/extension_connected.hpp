#pragma once

#include <cstdint>

namespace nuvex::core::manager::capture {

// How long after its last request the browser extension counts as connected.
inline constexpr std::uint64_t kExtensionConnectedForMs = 600000;

// Whether an extension last heard from at `seen` counts as connected at `now` (both Unix ms):
// heard from at all (`seen` at least 1) and less than ten minutes before `now`.
bool extension_connected_at(std::int64_t seen, std::int64_t now);

}  // namespace nuvex::core::manager::capture
