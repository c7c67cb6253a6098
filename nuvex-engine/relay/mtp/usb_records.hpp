#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

namespace nuvex::engine::relay::mtp {

// A phone that carries the phone app's outbox: the "deviceId" of its status file and the name
// the device reports for itself (empty when it reports none).
struct UsbPhone {
  std::string device_id;
  std::string name;
  bool operator==(const UsbPhone&) const = default;
};

// One object of an outbox listing: its name, its id on the device and its size (0 when the
// device reports none).
struct UsbFile {
  std::string name;
  std::string object_id;
  std::uint64_t size = 0;
  bool operator==(const UsbFile&) const = default;
};

// Pieces of a file read from the phone hold 1 to this many bytes.
inline constexpr std::size_t kPieceBytes = 4194304;
// Read pieces waiting for their consumer, at most.
inline constexpr std::size_t kReadQueuePieces = 8;

// One entry of a read: a piece of the file, or the failure that ended the read (its last entry).
using ReadEntry = std::expected<std::string, std::string>;

}  // namespace nuvex::engine::relay::mtp
