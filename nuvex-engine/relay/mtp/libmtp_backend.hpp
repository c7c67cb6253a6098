#pragma once

#include <expected>
#include <memory>
#include <string>

#include "nuvex-engine/relay/mtp/mtp_backend.hpp"

namespace nuvex::engine::relay::mtp {

// Portable devices through libmtp: raw devices by their USB bus and device number
// ("usb:<bus>:<devnum>"), opened uncached, storages as the children of kDeviceObject
// ("storage:<id>"), their objects as "object:<storage>:<handle>", content read with
// LIBMTP_Get_File_To_Handler cut into pieces of at most 4 MiB. Call it on one thread only.
std::expected<std::unique_ptr<MtpBackend>, std::string> make_libmtp_backend();

}  // namespace nuvex::engine::relay::mtp
