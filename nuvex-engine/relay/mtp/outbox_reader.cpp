/*
 * Finds phones by walking the storages of each attached device down to the status file, keeps the
 * open ones in a map under the id that file gives, and lists and streams the files of their outbox
 * folder. scan() is what fills the map and drops phones that left; list() and read() look a phone
 * up there, so an id works once a scan has opened it and until it is dropped. Devices that failed
 * to open wait in retry_ under the backend's id, since no phone id is known for them yet.
 */
#include "nuvex-engine/relay/mtp/outbox_reader.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "nuvex-base/json/parse.hpp"

namespace nuvex::engine::relay::mtp {

namespace {

// Bytes outside A to Z must match exactly. The size check comes first because std::equal reads as
// many bytes of `b` as `a` holds.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The first child of `parent` named `name` ignoring ASCII case; none when the listing fails or
// holds no such child.
std::optional<std::string> child_named(MtpDevice& device, const std::string& parent, std::string_view name) {
  auto children = device.children(parent);
  if (!children) return std::nullopt;
  for (const std::string& child : *children) {
    // A child whose info cannot be read is passed over, so it does not hide a later match.
    auto info = device.info(child);
    if (info && same_ignoring_ascii_case(info->name, name)) return child;
  }
  return std::nullopt;
}

// The status file's first 64 KiB or more; a failure ends the gathering with what came so far.
std::string gather_status(MtpDevice& device, const std::string& object) {
  std::string gathered;
  (void)device.read(object, [&](std::string piece) {
    // The piece is added before the size is tested, so the text can pass the limit by part of a
    // piece: with pieces of 40000 bytes it ends at 80000.
    gathered += piece;
    return gathered.size() < kStatusFileBytes;
  });
  return gathered;
}

std::optional<std::string> status_device_id(std::string_view text) {
  // Text that is cut off and no longer parses gives no id, like a missing or non-text "deviceId".
  auto document = json::parse(text);
  if (!document || !document->is_object()) return std::nullopt;
  const json::Value* id = document->find("deviceId");
  if (id == nullptr || !id->is_string()) return std::nullopt;
  return *id->as_string();
}

}  // namespace

std::string usb_read_failed(std::string_view cause) { return "USB read failed: " + std::string(cause); }

OutboxReader::OutboxReader(std::unique_ptr<MtpBackend> backend, const concurrency::Clock& clock, std::string package_id)
    : backend_(std::move(backend)), clock_(clock), packages_{package_id, package_id + ".dev"} {}

OutboxReader::~OutboxReader() = default;

std::vector<UsbPhone> OutboxReader::scan() {
  const auto now = clock_.now();
  // A device that failed at 100 s is held back until a scan at 160 s or later.
  std::erase_if(retry_, [&](const auto& entry) { return now >= entry.second && now - entry.second >= kOpenRetryAfter; });
  auto devices = backend_->devices();
  // A failed device query skips both branches: the open phones stay and are still answered. An
  // empty list is a real answer and closes them.
  if (devices && devices->empty()) {
    close_all();
  } else if (devices) {
    std::erase_if(open_, [&](auto& entry) {
      if (std::find(devices->begin(), devices->end(), entry.second.device) != devices->end()) return false;
      entry.second.handle->close();
      return true;
    });
    for (const std::string& device : *devices) {
      const bool opened = std::any_of(open_.begin(), open_.end(), [&](const auto& e) { return e.second.device == device; });
      if (opened || retry_.contains(device)) continue;
      auto phone = open_phone(device);
      if (!phone) {
        // The clock is read again because opening may take a while; the wait counts from the
        // failure, not from the scan's start.
        retry_[device] = clock_.now();
        continue;
      }
      // The key is copied out first, as the phone is moved from in the next statement.
      std::string key = phone->device_id;
      open_.insert_or_assign(std::move(key), std::move(*phone));  // a phone of the same id is released
    }
  }
  std::vector<UsbPhone> phones;
  for (const auto& [id, phone] : open_) phones.push_back(UsbPhone{id, phone.name});
  return phones;
}

// Tries the storages in turn and returns the first whose outbox has a status file with a usable
// id. The handle moves into the result; when no storage fits it is closed here.
std::expected<OutboxReader::OpenPhone, std::string> OutboxReader::open_phone(const std::string& device) {
  auto opened = backend_->open(device);
  if (!opened) return std::unexpected(opened.error());
  std::unique_ptr<MtpDevice> handle = std::move(*opened);
  auto storages = handle->children(std::string(kDeviceObject));
  if (!storages) return std::unexpected(storages.error());
  std::string name;
  for (const std::string& storage : *storages) {
    // The name is asked for again at the next storage while it is still empty; a phone without one
    // is accepted.
    if (name.empty()) {
      if (auto info = handle->info(std::string(kDeviceObject))) name = info->name;
    }
    std::optional<std::string> outbox;
    std::optional<std::string> status;
    for (const std::string& package : packages_) {
      // Each package starts again from the storage. `at` then goes one folder deeper per component
      // and becomes empty at the first one missing.
      std::optional<std::string> at = storage;
      for (std::string_view component : std::array<std::string_view, 5>{"Android", "data", package, "files", "relay-outbox"}) {
        at = child_named(*handle, *at, component);
        if (!at) break;
      }
      if (!at) continue;
      // The folder alone is not enough: without the status file the next package is tried.
      status = child_named(*handle, *at, "vandu-relay.json");
      if (status) {
        outbox = at;
        break;
      }
    }
    if (!status) continue;
    auto device_id = status_device_id(gather_status(*handle, *status));
    if (!device_id) continue;
    return OpenPhone{*device_id, *outbox, device, name, std::move(handle)};
  }
  handle->close();
  return std::unexpected("no relay outbox on " + device);
}

std::expected<std::vector<UsbFile>, std::string> OutboxReader::list(const std::string& device_id) {
  auto found = open_.find(device_id);
  if (found == open_.end()) return std::unexpected(std::string(kPhoneNotConnected));
  MtpDevice& handle = *found->second.handle;
  auto children = handle.children(found->second.outbox);
  if (!children) {
    // `handle` refers into this entry and must not be used after the erase; the error text lives
    // in `children`.
    open_.erase(found);  // released without a goodbye: the device is gone
    return std::unexpected("USB device lost: " + children.error());
  }
  std::vector<UsbFile> files;
  for (const std::string& child : *children) {
    // A file whose info cannot be read is left out of the listing without failing it.
    if (auto info = handle.info(child)) files.push_back(UsbFile{std::move(info->name), child, info->size});
  }
  return files;
}

void OutboxReader::read(const std::string& device_id, const std::string& object_id,
                        const concurrency::Sender<ReadEntry>& sink) {
  auto found = open_.find(device_id);
  if (found == open_.end()) {
    (void)sink.send(std::unexpected(std::string(kPhoneNotConnected)));
    return;
  }
  // A send that fails becomes false, which ends the read.
  auto done = found->second.handle->read(object_id, [&](std::string piece) { return sink.send(std::move(piece)).has_value(); });
  // Unlike a failed listing, a failed read leaves the phone open.
  if (!done) (void)sink.send(std::unexpected(std::move(done.error())));
}

// Closes each handle before dropping it, whereas release_all() drops the handles without calling
// close().
void OutboxReader::close_all() {
  for (auto& [id, phone] : open_) phone.handle->close();
  open_.clear();
}

void OutboxReader::release_all() { open_.clear(); }

}  // namespace nuvex::engine::relay::mtp
