#include "nuvex-engine/relay/mtp/libmtp_backend.hpp"

#include <libmtp.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "nuvex-engine/relay/mtp/usb_records.hpp"

namespace nuvex::engine::relay::mtp {

namespace {

// The texts of the device's error stack, "; "-joined, and the stack cleared.
std::string take_mtp_errors(LIBMTP_mtpdevice_t* device, std::string_view otherwise) {
  std::string text;
  for (LIBMTP_error_t* e = LIBMTP_Get_Errorstack(device); e != nullptr; e = e->next) {
    if (e->error_text == nullptr) continue;
    if (!text.empty()) text += "; ";
    text += e->error_text;
  }
  LIBMTP_Clear_Errorstack(device);
  return text.empty() ? std::string(otherwise) : text;
}

std::string taken_text(char* text) {
  std::string out = text != nullptr ? text : "";
  std::free(text);
  return out;
}

std::optional<std::uint32_t> number_at(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "storage:<id>" or "object:<storage>:<handle>".
struct ObjectAddress {
  std::uint32_t storage = 0;
  std::uint32_t handle = LIBMTP_FILES_AND_FOLDERS_ROOT;
};

std::optional<ObjectAddress> address_of(std::string_view id) {
  if (id.starts_with("storage:")) {
    auto storage = number_at(id.substr(8));
    if (storage) return ObjectAddress{*storage, LIBMTP_FILES_AND_FOLDERS_ROOT};
  } else if (id.starts_with("object:")) {
    id.remove_prefix(7);
    const auto colon = id.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto storage = number_at(id.substr(0, colon));
    auto handle = number_at(id.substr(colon + 1));
    if (storage && handle) return ObjectAddress{*storage, *handle};
  }
  return std::nullopt;
}

// What a transfer's handler gathers: pieces of up to 4 MiB for the sink.
struct Transfer {
  const PieceSink* sink = nullptr;
  std::string piece;
  bool cancelled = false;
};

uint16_t put_transfer_bytes(void*, void* priv, uint32_t sendlen, unsigned char* data, uint32_t* putlen) {
  auto* t = static_cast<Transfer*>(priv);
  std::uint32_t taken = 0;
  while (taken < sendlen) {
    const std::size_t room = kPieceBytes - t->piece.size();
    const std::size_t n = std::min<std::size_t>(room, sendlen - taken);
    t->piece.append(reinterpret_cast<const char*>(data) + taken, n);
    taken += static_cast<std::uint32_t>(n);
    if (t->piece.size() == kPieceBytes) {
      if (!(*t->sink)(std::exchange(t->piece, {}))) {
        t->cancelled = true;
        *putlen = taken;
        return LIBMTP_HANDLER_RETURN_CANCEL;
      }
    }
  }
  *putlen = taken;
  return LIBMTP_HANDLER_RETURN_OK;
}

class LibmtpDevice final : public MtpDevice {
 public:
  explicit LibmtpDevice(LIBMTP_mtpdevice_t* device) : device_(device) {}
  ~LibmtpDevice() override { release(); }

  std::expected<std::vector<std::string>, std::string> children(const std::string& parent) override {
    if (device_ == nullptr) return std::unexpected(std::string("the device is closed"));
    std::vector<std::string> ids;
    if (parent == kDeviceObject) {
      if (LIBMTP_Get_Storage(device_, LIBMTP_STORAGE_SORTBY_NOTSORTED) != 0) {
        return std::unexpected(take_mtp_errors(device_, "cannot read the storages"));
      }
      for (LIBMTP_devicestorage_t* s = device_->storage; s != nullptr; s = s->next) {
        std::string id = "storage:" + std::to_string(s->id);
        known_[id] = ObjectInfo{s->StorageDescription != nullptr ? s->StorageDescription : id, 0};
        ids.push_back(std::move(id));
      }
      return ids;
    }
    auto at = address_of(parent);
    if (!at) return std::unexpected("no object " + parent);
    LIBMTP_Clear_Errorstack(device_);
    LIBMTP_file_t* files = LIBMTP_Get_Files_And_Folders(device_, at->storage, at->handle);
    if (files == nullptr && LIBMTP_Get_Errorstack(device_) != nullptr) {
      return std::unexpected(take_mtp_errors(device_, "listing failed"));
    }
    while (files != nullptr) {
      LIBMTP_file_t* next = files->next;
      std::string id = "object:" + std::to_string(files->storage_id) + ":" + std::to_string(files->item_id);
      if (files->filename != nullptr) {
        known_[id] = ObjectInfo{files->filename, files->filesize};
      } else {
        known_.erase(id);  // a child without a name
      }
      ids.push_back(std::move(id));
      LIBMTP_destroy_file_t(files);
      files = next;
    }
    return ids;
  }

  std::optional<ObjectInfo> info(const std::string& object) override {
    if (device_ == nullptr) return std::nullopt;
    if (object == kDeviceObject) {
      std::string name = taken_text(LIBMTP_Get_Friendlyname(device_));
      if (name.empty()) name = taken_text(LIBMTP_Get_Modelname(device_));
      if (name.empty()) return std::nullopt;
      return ObjectInfo{std::move(name), 0};
    }
    if (auto found = known_.find(object); found != known_.end()) return found->second;
    auto at = address_of(object);
    if (!at || at->handle == LIBMTP_FILES_AND_FOLDERS_ROOT) return std::nullopt;
    LIBMTP_file_t* file = LIBMTP_Get_Filemetadata(device_, at->handle);
    if (file == nullptr) {
      LIBMTP_Clear_Errorstack(device_);
      return std::nullopt;
    }
    std::optional<ObjectInfo> out;
    if (file->filename != nullptr) out = ObjectInfo{file->filename, file->filesize};
    LIBMTP_destroy_file_t(file);
    return out;
  }

  std::expected<void, std::string> read(const std::string& object, const PieceSink& sink) override {
    if (device_ == nullptr) return std::unexpected(std::string("the device is closed"));
    auto at = address_of(object);
    if (!at || at->handle == LIBMTP_FILES_AND_FOLDERS_ROOT) return std::unexpected("no object " + object);
    Transfer transfer{&sink, {}, false};
    LIBMTP_Clear_Errorstack(device_);
    const int failed = LIBMTP_Get_File_To_Handler(device_, at->handle, put_transfer_bytes, &transfer, nullptr, nullptr);
    if (transfer.cancelled) {
      LIBMTP_Clear_Errorstack(device_);
      return {};
    }
    if (failed != 0) return std::unexpected(usb_read_failed(take_mtp_errors(device_, "the transfer failed")));
    if (!transfer.piece.empty()) (void)sink(std::move(transfer.piece));
    return {};
  }

  // libmtp has no goodbye apart from the release itself.
  void close() override { release(); }

 private:
  void release() {
    if (device_ != nullptr) LIBMTP_Release_Device(device_);
    device_ = nullptr;
  }

  LIBMTP_mtpdevice_t* device_;
  std::map<std::string, ObjectInfo> known_;  // names and sizes from the latest listings
};

class LibmtpBackend final : public MtpBackend {
 public:
  std::expected<std::vector<std::string>, std::string> devices() override {
    LIBMTP_raw_device_t* raw = nullptr;
    int count = 0;
    const LIBMTP_error_number_t result = LIBMTP_Detect_Raw_Devices(&raw, &count);
    detected_.clear();
    std::vector<std::string> ids;
    if (result == LIBMTP_ERROR_NONE) {
      for (int i = 0; i < count; ++i) {
        std::string id = "usb:" + std::to_string(raw[i].bus_location) + ":" + std::to_string(raw[i].devnum);
        detected_[id] = raw[i];
        ids.push_back(std::move(id));
      }
    }
    std::free(raw);
    if (result == LIBMTP_ERROR_NONE || result == LIBMTP_ERROR_NO_DEVICE_ATTACHED) return ids;
    return std::unexpected("cannot list the USB devices (libmtp error " + std::to_string(result) + ")");
  }

  std::expected<std::unique_ptr<MtpDevice>, std::string> open(const std::string& device) override {
    auto found = detected_.find(device);
    if (found == detected_.end()) return std::unexpected("no device " + device);
    LIBMTP_mtpdevice_t* opened = LIBMTP_Open_Raw_Device_Uncached(&found->second);
    if (opened == nullptr) return std::unexpected("cannot open " + device);
    return std::make_unique<LibmtpDevice>(opened);
  }

 private:
  std::map<std::string, LIBMTP_raw_device_t> detected_;  // the latest detection's devices
};

}  // namespace

std::expected<std::unique_ptr<MtpBackend>, std::string> make_libmtp_backend() {
  static std::once_flag initialised;
  std::call_once(initialised, [] { LIBMTP_Init(); });
  return std::make_unique<LibmtpBackend>();
}

}  // namespace nuvex::engine::relay::mtp
