#pragma once

#include <system_error>

namespace nuvex::engine::storage {

// An open file descriptor with one owner; closed when the owner goes away.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  ~File();

  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Gives up ownership; the caller closes the descriptor.
  int release();

  // Closes now and reports the close's error (a write-back failure may surface here).
  std::error_code close();

 private:
  int fd_ = -1;
};

}  // namespace nuvex::engine::storage
