#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace nuvex::platform {

// An exclusive hold on a lock file, for as long as the object lives: one process at a time owns
// what the file guards (a data folder). The system lets go of it when the process ends, however it
// ends, so a killed run leaves nothing to clean up; the file itself stays.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  enum class Why { held_elsewhere, unsupported, failed };
  struct Refusal {
    Why why = Why::failed;
    // held_elsewhere: "process 1234" or "another process"; else "cannot lock <file>: <error>"
    // (unsupported: the file system has no such locks, as some network and FUSE ones)
    std::string text;
  };

  // Takes the lock on `file` (created 0600 when missing) without waiting and writes this process's
  // id into it, so a refused taker can name the holder.
  static std::expected<FolderLock, Refusal> take(const std::filesystem::path& file);

  bool held() const { return fd_ >= 0; }

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace nuvex::platform
