#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "nuvex-core/manager/peek/peek_error.hpp"

// The part file of one entry being saved, and its move to the final name.
namespace nuvex::core::manager::peek {

// An open part file, removed when it is dropped unless it was moved into place.
class PartFile {
 public:
  // Creates the file for writing, failing when anything is at the path (O_EXCL); `disk`, logged.
  static std::expected<PartFile, PeekError> create(std::filesystem::path path);
  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&&) = delete;
  PartFile(const PartFile&) = delete;
  ~PartFile();

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  void close();

  // Moves the closed part file to `target` without ever replacing a file: when one took that
  // name meanwhile, the next free name in `dir` for `name` is chosen (the part file still holds
  // the first one's part name, so the next number is taken). The final path; `disk` (logged for
  // a failed rename) when no name is free or the rename fails. The part file goes on failure.
  std::expected<std::filesystem::path, PeekError> move_to(const std::filesystem::path& dir, const std::string& name,
                                                          std::filesystem::path target);

 private:
  PartFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::filesystem::path path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace nuvex::core::manager::peek
