#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "nuvex-engine/relay/mtp/mtp_backend.hpp"

namespace nuvex::engine::relay::mtp {

// Faults a test sets on the folder devices while the worker uses them ("folder faults lock").
class FolderFaults {
 public:
  // The next `times` opens of the device fail.
  void fail_opens(const std::string& device, int times);
  // Listing this object of the device fails until cleared.
  void fail_listing(const std::string& device, const std::string& object);
  // Reads of the device break off after `bytes` bytes (none: they do not).
  void break_reads_after(const std::string& device, std::optional<std::uint64_t> bytes);
  // The device leaves the device list, and every call on it fails; false brings it back.
  void vanish(const std::string& device, bool gone = true);
  // The object's name cannot be read.
  void hide_name(const std::string& device, const std::string& object);

  bool take_open_failure(const std::string& device);
  bool listing_fails(const std::string& device, const std::string& object) const;
  std::optional<std::uint64_t> read_limit(const std::string& device) const;
  bool vanished(const std::string& device) const;
  bool name_hidden(const std::string& device, const std::string& object) const;

 private:
  mutable std::mutex mutex_;  // "folder faults lock"
  std::map<std::string, int> open_failures_;
  std::set<std::pair<std::string, std::string>> failing_listings_;
  std::map<std::string, std::uint64_t> read_limits_;
  std::set<std::string> vanished_;
  std::set<std::pair<std::string, std::string>> hidden_names_;
};

// Portable devices as folders: each folder under `root` is a device (its name is the device's
// id), with an optional `device.json` ({"name": ...}) and a folder per storage. An object's id
// is its path below the device folder ("Internal/Android"), so ids stay the same across opens;
// children are listed in name order.
std::unique_ptr<MtpBackend> make_folder_backend(std::filesystem::path root,
                                                std::shared_ptr<FolderFaults> faults = std::make_shared<FolderFaults>());

}  // namespace nuvex::engine::relay::mtp
