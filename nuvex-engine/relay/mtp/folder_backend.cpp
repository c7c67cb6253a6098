/*
 * Presents a directory tree as MTP devices: each folder directly under the root is a device, and
 * an object's id is its path inside that folder. FolderBackend lists and opens devices, and the
 * FolderDevice it returns lists, describes and reads objects. Both consult one shared
 * FolderFaults, through which a caller can make opens, listings, reads or whole devices fail while
 * the backend is in use. Its mutex lets faults be set on one thread while another does the device
 * work.
 */
#include "nuvex-engine/relay/mtp/folder_backend.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/mtp/usb_records.hpp"

namespace nuvex::engine::relay::mtp {

namespace fs = std::filesystem;

// Replaces the count left from an earlier call; 0 ends the failures.
void FolderFaults::fail_opens(const std::string& device, int times) {
  std::lock_guard lock(mutex_);
  open_failures_[device] = times;
}

void FolderFaults::fail_listing(const std::string& device, const std::string& object) {
  std::lock_guard lock(mutex_);
  failing_listings_.emplace(device, object);
}

// The limit applies to each read of the device separately, counted from that read's start; none
// lifts it.
void FolderFaults::break_reads_after(const std::string& device, std::optional<std::uint64_t> bytes) {
  std::lock_guard lock(mutex_);
  if (bytes) {
    read_limits_[device] = *bytes;
  } else {
    read_limits_.erase(device);
  }
}

void FolderFaults::vanish(const std::string& device, bool gone) {
  std::lock_guard lock(mutex_);
  if (gone) {
    vanished_.insert(device);
  } else {
    vanished_.erase(device);
  }
}

// Affects `info` alone: the object still appears in its parent's listing and can still be read.
void FolderFaults::hide_name(const std::string& device, const std::string& object) {
  std::lock_guard lock(mutex_);
  hidden_names_.emplace(device, object);
}

// Tests and lowers the count under one lock, so each planned failure is used once. After
// `fail_opens` with 2, two calls answer true and the third false.
bool FolderFaults::take_open_failure(const std::string& device) {
  std::lock_guard lock(mutex_);
  auto found = open_failures_.find(device);
  if (found == open_failures_.end() || found->second <= 0) return false;
  --found->second;
  return true;
}

bool FolderFaults::listing_fails(const std::string& device, const std::string& object) const {
  std::lock_guard lock(mutex_);
  return failing_listings_.contains({device, object});
}

std::optional<std::uint64_t> FolderFaults::read_limit(const std::string& device) const {
  std::lock_guard lock(mutex_);
  auto found = read_limits_.find(device);
  return found == read_limits_.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
}

bool FolderFaults::vanished(const std::string& device) const {
  std::lock_guard lock(mutex_);
  return vanished_.contains(device);
}

bool FolderFaults::name_hidden(const std::string& device, const std::string& object) const {
  std::lock_guard lock(mutex_);
  return hidden_names_.contains({device, object});
}

namespace {

constexpr std::string_view kDeviceRecord = "device.json";

std::string device_gone(const std::string& device) { return "device " + device + " is gone"; }

// Looks the faults up anew in its calls, so a change takes effect on a device that is already
// open.
class FolderDevice final : public MtpDevice {
 public:
  FolderDevice(fs::path folder, std::string id, std::shared_ptr<FolderFaults> faults)
      : folder_(std::move(folder)), id_(std::move(id)), faults_(std::move(faults)) {}

  std::expected<std::vector<std::string>, std::string> children(const std::string& parent) override {
    if (faults_->vanished(id_)) return std::unexpected(device_gone(id_));
    if (faults_->listing_fails(id_, parent)) return std::unexpected("listing " + parent + " failed");
    const bool top = parent == kDeviceObject;
    auto at = path_of(parent);
    if (!at) return std::unexpected(at.error());
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(*at, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // At the top level just folders count as objects, which leaves out the device record and
      // other loose files. Deeper levels list files as well.
      if (top && (name == kDeviceRecord || !it->is_directory())) continue;
      names.push_back(name);
    }
    if (ec) return std::unexpected("listing " + parent + ": " + ec.message());
    // Directory iteration has no set order; sorting makes the listing repeatable.
    std::sort(names.begin(), names.end());
    std::vector<std::string> ids;
    // Ids below the top carry the whole path, so they can be passed back as `parent` or `object`:
    // "DCIM" with the child "a.jpg" gives "DCIM/a.jpg".
    for (const std::string& name : names) ids.push_back(top ? name : parent + "/" + name);
    return ids;
  }

  std::optional<ObjectInfo> info(const std::string& object) override {
    if (faults_->vanished(id_) || faults_->name_hidden(id_, object)) return std::nullopt;
    // The device's own name comes from its record file; without a readable record holding a text
    // "name" there is no info.
    if (object == kDeviceObject) {
      std::ifstream in(folder_ / kDeviceRecord, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      auto record = json::parse(text);
      const json::Value* name = record ? record->find("name") : nullptr;
      if (name == nullptr || !name->is_string()) return std::nullopt;
      return ObjectInfo{*name->as_string(), 0};
    }
    auto at = path_of(object);
    if (!at) return std::nullopt;
    std::error_code ec;
    const fs::file_status status = fs::status(*at, ec);
    if (ec || !fs::exists(status)) return std::nullopt;
    // Folders report size 0, and so does a file whose size cannot be read.
    const std::uint64_t size = fs::is_regular_file(status) ? fs::file_size(*at, ec) : 0;
    return ObjectInfo{at->filename().string(), ec ? 0 : size};
  }

  std::expected<void, std::string> read(const std::string& object, const PieceSink& sink) override {
    if (faults_->vanished(id_)) return std::unexpected(device_gone(id_));
    auto at = path_of(object);
    if (!at) return std::unexpected(at.error());
    std::ifstream in(*at, std::ios::binary);
    if (!in) return std::unexpected("cannot open " + object);
    const std::optional<std::uint64_t> limit = faults_->read_limit(id_);
    std::uint64_t sent = 0;
    for (;;) {
      std::size_t room = kPieceBytes;
      // `sent` never passes the limit because the room is cut to what remains. With a limit of 10
      // and pieces of 4 bytes, the rooms are 4, 4 and 2, and then 0 ends the read with a failure.
      if (limit) room = static_cast<std::size_t>(std::min<std::uint64_t>(room, *limit - sent));
      // Comes before the read that would notice the end, so a file exactly as long as the limit
      // fails too.
      if (room == 0) return std::unexpected(usb_read_failed("the device stopped answering"));
      std::string piece(room, '\0');
      in.read(piece.data(), static_cast<std::streamsize>(room));
      const auto got = static_cast<std::size_t>(in.gcount());
      // A short last read sets the end and fail flags but not `bad`, so its bytes are still sent;
      // the next round gets 0 bytes and ends normally.
      if (in.bad()) return std::unexpected(usb_read_failed("read error in " + object));
      if (got == 0) return {};
      piece.resize(got);
      sent += got;
      // A sink that answers false ends the read early, and that counts as success.
      if (!sink(std::move(piece))) return {};
      // Checked after each piece, so a device can vanish in the middle of a transfer.
      if (faults_->vanished(id_)) return std::unexpected(usb_read_failed(device_gone(id_)));
    }
  }

  // Nothing to release: each read opens its own stream and closes it on return.
  void close() override {}

 private:
  // The object's path inside the device folder; ids that climb out of it are refused.
  std::expected<fs::path, std::string> path_of(const std::string& object) const {
    if (object == kDeviceObject) return folder_;
    // Normalising first resolves inner steps: "a/../b" becomes "b" and is accepted, while
    // "a/../../b" becomes "../b" and is refused by its first part.
    const fs::path relative = fs::path(object).lexically_normal();
    if (object.empty() || relative.is_absolute() || *relative.begin() == "..") {
      return std::unexpected("no object " + object);
    }
    return folder_ / relative;
  }

  fs::path folder_;
  std::string id_;
  std::shared_ptr<FolderFaults> faults_;
};

class FolderBackend final : public MtpBackend {
 public:
  FolderBackend(fs::path root, std::shared_ptr<FolderFaults> faults) : root_(std::move(root)), faults_(std::move(faults)) {}

  std::expected<std::vector<std::string>, std::string> devices() override {
    std::error_code ec;
    std::vector<std::string> ids;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string id = it->path().filename().string();
      if (it->is_directory() && !faults_->vanished(id)) ids.push_back(id);
    }
    // A missing root counts as no devices connected rather than as an error.
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected("devices: " + ec.message());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::expected<std::unique_ptr<MtpDevice>, std::string> open(const std::string& device) override {
    // Tested before the planned open failures, so opening a vanished device does not use one up.
    if (faults_->vanished(device)) return std::unexpected(device_gone(device));
    if (faults_->take_open_failure(device)) return std::unexpected("device " + device + " is busy");
    std::error_code ec;
    // Devices are direct children of the root, so an id with a slash is refused before the disk is
    // looked at.
    if (device.find('/') != std::string::npos || !fs::is_directory(root_ / device, ec)) {
      return std::unexpected("no device " + device);
    }
    return std::make_unique<FolderDevice>(root_ / device, device, faults_);
  }

 private:
  fs::path root_;
  std::shared_ptr<FolderFaults> faults_;
};

}  // namespace

// The backend hands the same FolderFaults to each device it opens; a caller that keeps its pointer
// can go on changing the faults.
std::unique_ptr<MtpBackend> make_folder_backend(fs::path root, std::shared_ptr<FolderFaults> faults) {
  return std::make_unique<FolderBackend>(std::move(root), std::move(faults));
}

}  // namespace nuvex::engine::relay::mtp
