#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::relay::test {

// The package id the folder phones of the tests carry.
inline constexpr std::string_view kTestPackage = "app.test.relay";

// Folders standing in for portable devices (the folder backend's layout): a device per folder
// under `root()`, a folder per storage in it.
class PhoneFolders {
 public:
  PhoneFolders();

  const std::filesystem::path& root() const { return dir_.path(); }

  // A device folder with its device.json naming it (no record when `name` is empty).
  std::filesystem::path device(const std::string& id, std::string_view name = "Pixel 8");
  // Android/data/<package>/files/relay-outbox on the storage, made with its parents, and the
  // status file `status` in it (none when empty). Gives the outbox folder.
  std::filesystem::path outbox(const std::string& device, const std::string& storage, std::string_view status,
                               std::string_view package = kTestPackage);
  // A phone of one storage whose status file names `device_id`; gives its outbox.
  std::filesystem::path phone(const std::string& device, const std::string& device_id);

 private:
  testing::fixtures::TempDir dir_;
};

// The folder devices' object id of the outbox of `phone` (".../relay-outbox"), or of the file
// `name` in it.
std::string outbox_object(std::string_view name = {});

// {"deviceId": id}.
std::string status_naming(std::string_view device_id);
// Writes the file, making its folder.
void write_file(const std::filesystem::path& path, std::string_view bytes);
// Bytes of a known, position-dependent pattern.
std::string patterned_bytes(std::size_t size, unsigned seed = 7);

}  // namespace nuvex::engine::relay::test
