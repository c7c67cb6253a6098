/*
 * Builds the folder trees that the folder backend reads as phones, inside a temporary directory
 * owned by each `PhoneFolders`. A complete phone is a device folder with a name record and an
 * outbox with a status file; the free functions make the matching object ids, status text and file
 * contents.
 */
#include "support/phone_folders.hpp"

#include <stdexcept>

namespace nuvex::engine::relay::test {

namespace fs = std::filesystem;

PhoneFolders::PhoneFolders() : dir_(testing::fixtures::TempDir::create("relay-phones").value()) {}

fs::path PhoneFolders::device(const std::string& id, std::string_view name) {
  const fs::path folder = root() / id;
  fs::create_directories(folder);
  if (!name.empty()) write_file(folder / "device.json", "{\"name\":\"" + std::string(name) + "\"}");
  return folder;
}

fs::path PhoneFolders::outbox(const std::string& device, const std::string& storage, std::string_view status,
                              std::string_view package) {
  const fs::path folder = root() / device / storage / "Android" / "data" / std::string(package) / "files" / "relay-outbox";
  fs::create_directories(folder);
  if (!status.empty()) write_file(folder / "vandu-relay.json", status);
  return folder;
}

fs::path PhoneFolders::phone(const std::string& device, const std::string& device_id) {
  // `this->` is needed because the parameter `device` hides the method.
  this->device(device);
  return outbox(device, "Internal", status_naming(device_id));
}

// The id starts at the storage, not at the device, and fits only the "Internal" storage that
// `phone()` uses.
std::string outbox_object(std::string_view name) {
  std::string id = "Internal/Android/data/" + std::string(kTestPackage) + "/files/relay-outbox";
  if (!name.empty()) id += "/" + std::string(name);
  return id;
}

std::string status_naming(std::string_view device_id) { return "{\"deviceId\":\"" + std::string(device_id) + "\"}"; }

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  auto written = testing::fixtures::write_text_file(path, bytes);
  if (!written) throw std::runtime_error(written.error());
}

// The same seed gives the same bytes, and a shorter result is the start of a longer one. With seed
// 0, `x` starts at 1, becomes 1015568748, and its top byte gives 60 as the first value.
std::string patterned_bytes(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

}  // namespace nuvex::engine::relay::test
