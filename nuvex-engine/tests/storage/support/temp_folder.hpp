#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::engine::storage::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

 private:
  std::filesystem::path path_;
};

void write_text(const std::filesystem::path& path, std::string_view text);
std::string read_text(const std::filesystem::path& path);

// Bytes 0, 1, 2, ... wrapping at 251 (a prime, so blocks never repeat at power-of-two strides).
std::vector<std::byte> pattern_bytes(std::size_t size, std::size_t seed = 0);

// Sorted names in a folder.
std::vector<std::string> folder_names(const std::filesystem::path& folder);

}  // namespace nuvex::engine::storage::testing
