#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The device layer under the USB worker: what it asks of portable devices, whatever reaches
// them (libmtp, a folder standing in for a phone, a phone's outbox served over loopback HTTP).
// Every call is made on the worker thread.
namespace nuvex::engine::relay::mtp {

// The object id of a device itself; its children are the device's storages.
inline constexpr std::string_view kDeviceObject = "DEVICE";

// The name and size of one object.
struct ObjectInfo {
  std::string name;
  std::uint64_t size = 0;
};

// Takes the next piece of a file being read (1 to kPieceBytes bytes); false once nobody takes
// pieces any more, which ends the read quietly.
using PieceSink = std::function<bool(std::string piece)>;

// One opened device. Destroying it releases it; `close` first tells the device goodbye.
class MtpDevice {
 public:
  virtual ~MtpDevice() = default;
  // The ids of the object's children, in the device's order; the failure's text.
  virtual std::expected<std::vector<std::string>, std::string> children(const std::string& parent) = 0;
  // The object's name and size; none when its name cannot be read. For kDeviceObject, the name
  // the device gives itself.
  virtual std::optional<ObjectInfo> info(const std::string& object) = 0;
  // Streams the object's content to `sink` in pieces of at most kPieceBytes. A failure before
  // the first byte is the device's text; one while reading is "USB read failed: ..."
  // (usb_read_failed).
  virtual std::expected<void, std::string> read(const std::string& object, const PieceSink& sink) = 0;
  virtual void close() = 0;
};

class MtpBackend {
 public:
  virtual ~MtpBackend() = default;
  // The ids of the attached devices (empty when none is); a failure when the list cannot be had
  // at all, which leaves the open phones as they are.
  virtual std::expected<std::vector<std::string>, std::string> devices() = 0;
  virtual std::expected<std::unique_ptr<MtpDevice>, std::string> open(const std::string& device) = 0;
};

// Makes the backend on the worker thread; a failure leaves the worker stopped.
using BackendFactory = std::function<std::expected<std::unique_ptr<MtpBackend>, std::string>()>;

// "USB read failed: " and the device's text: a read that broke off.
std::string usb_read_failed(std::string_view cause);

}  // namespace nuvex::engine::relay::mtp
