#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/relay/mtp/mtp_backend.hpp"
#include "nuvex-engine/relay/mtp/usb_records.hpp"

namespace nuvex::engine::relay::mtp {

// A device that failed to open is not tried again for this long.
inline constexpr std::chrono::seconds kOpenRetryAfter{60};
// The status file is read up to the first piece that brings it to this many bytes or more.
inline constexpr std::size_t kStatusFileBytes = 65536;
inline constexpr std::string_view kPhoneNotConnected = "Phone not connected over USB file transfer";

// The USB worker's knowledge of the phones: which devices carry the phone app's outbox, found by
// the status file "vandu-relay.json" in "Android/data/<package>[.dev]/files/relay-outbox" of one
// of their storages (names compared ignoring ASCII case), and the phones opened so far under the
// "deviceId" of their status file. Used by the worker thread alone.
class OutboxReader {
 public:
  OutboxReader(std::unique_ptr<MtpBackend> backend, const concurrency::Clock& clock, std::string package_id);
  OutboxReader(const OutboxReader&) = delete;
  OutboxReader& operator=(const OutboxReader&) = delete;
  ~OutboxReader();

  // Looks at the attached devices again: forgets the phones that left (all of them when no device
  // is attached), opens the new ones not tried in the last 60 s, and answers the open phones.
  std::vector<UsbPhone> scan();
  // The outbox's files. A failed listing forgets the phone: "USB device lost: ...".
  std::expected<std::vector<UsbFile>, std::string> list(const std::string& device_id);
  // Streams the object into `sink`, waiting while it is full; stops once its receiver is gone.
  // A failure is put on the sink as its last entry.
  void read(const std::string& device_id, const std::string& object_id,
            const concurrency::Sender<ReadEntry>& sink);
  // Releases every open phone (the worker's end).
  void release_all();

 private:
  struct OpenPhone {
    std::string device_id;
    std::string outbox;     // the "relay-outbox" object
    std::string device;     // the backend's id of the device
    std::string name;
    std::unique_ptr<MtpDevice> handle;
  };

  std::expected<OpenPhone, std::string> open_phone(const std::string& device);
  void close_all();

  std::unique_ptr<MtpBackend> backend_;
  const concurrency::Clock& clock_;
  std::vector<std::string> packages_;  // the release id, then the development id
  std::map<std::string, OpenPhone> open_;                              // by device id
  std::map<std::string, concurrency::Clock::time_point> retry_;  // backend device id -> failed at
};

}  // namespace nuvex::engine::relay::mtp
