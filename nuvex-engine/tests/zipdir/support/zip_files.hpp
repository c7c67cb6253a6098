#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-engine/zipdir/zip_listing.hpp"
#include "testing/fixtures/zip/zip_fixture.hpp"

namespace nuvex::engine::zipdir::test {

using testing::fixtures::zip_fixture;

// A file opened for reading, closed with the object.
class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path);
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The listing of a local archive through its pread source.
std::expected<std::vector<ZipEntry>, ListError> list_file(const std::filesystem::path& path, ReadTally* tally = nullptr);

// Every entry's data, or the first entry's failure (as its text).
std::expected<std::vector<std::string>, std::string> read_all_entries(const std::filesystem::path& path);

// An archive whose central directory is exactly `directory_size` bytes (at least 1,024): 1,024-byte
// headers of stored empty entries, the last one longer; no local headers (only listed).
std::string archive_with_directory_of(std::uint64_t directory_size);

// Writes the bytes to a file.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace nuvex::engine::zipdir::test
