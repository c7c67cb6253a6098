#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/antivirus/scan_file.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/peek/extract_remote_entry.hpp"
#include "nuvex-core/manager/peek/log_target.hpp"
#include "nuvex-core/manager/peek/zip_contents.hpp"
#include "nuvex-core/manager/peek/zip_listing.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"

namespace nuvex::core::manager::core {

namespace {

namespace fs = std::filesystem;
using capture::CaptureEntry;
using capture::CaptureStop;
using capture::CaptureStopSource;
using peek::PeekError;
using peek::ZipListing;

// The fetch's place in its capture's table of running fetches, given up when the fetch ends
// unless a newer fetch of the same entry has taken it.
class Registration {
 public:
  Registration(Core& core, std::string_view id, std::uint32_t index, std::uint64_t number)
      : core_(core), id_(id), index_(index), number_(number) {}
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() {
    (void)core_.capture().change_capture_entry(id_, [&](CaptureEntry& entry) {
      auto it = entry.zip_fetches.find(index_);
      if (it != entry.zip_fetches.end() && it->second.sequence == number_) entry.zip_fetches.erase(it);
    });
  }

 private:
  Core& core_;
  std::string id_;
  std::uint32_t index_;
  std::uint64_t number_;
};

// The part file, removed when it is dropped unless it was renamed into place.
class PartFile {
 public:
  PartFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    close();
    if (!kept_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void keep() { kept_ = true; }

 private:
  fs::path path_;
  int fd_;
  bool kept_ = false;
};

bool extractable(const engine::zipdir::ZipEntry& entry) {
  return !entry.name.ends_with('/') && (entry.flags & 1U) == 0 && (entry.method == 0 || entry.method == 8);
}

// Renames the part file to `target` unless something is there by now; EEXIST then.
std::error_code rename_no_replace(const fs::path& from, const fs::path& target) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
  return {errno, std::system_category()};
}

// Moves the part file to a free name in the folder: the one chosen first, or, when a file took it
// meanwhile, the next free one (the part file holds the first one's part name). The final path.
std::expected<fs::path, PeekError> move_into_place(PartFile& part, const fs::path& dir, const std::string& name,
                                                   fs::path target) {
  for (std::uint32_t attempt = 0; attempt <= engine::naming::kNumberingBound; ++attempt) {
    const std::error_code failed = rename_no_replace(part.path(), target);
    if (!failed) {
      part.keep();
      return target;
    }
    if (failed != std::errc::file_exists) return std::unexpected(peek::report_save_error(failed));
    auto again = engine::naming::unique_file_name(dir, name, peek::kPartSuffix);
    if (!again) return std::unexpected(PeekError::disk);
    target = std::move(*again);
  }
  return std::unexpected(PeekError::disk);
}

}  // namespace

void Core::cancel_zip_file(std::string_view id, std::uint32_t index) {
  std::optional<CaptureStopSource> stop;
  (void)capture().change_capture_entry(id, [&](CaptureEntry& entry) {
    auto it = entry.zip_fetches.find(index);
    if (it == entry.zip_fetches.end()) return;
    stop = std::move(it->second.stop);
    entry.zip_fetches.erase(it);
  });
  if (stop) stop->request_stop(CaptureStop::cancelled);
}

std::expected<fs::path, PeekError> Core::extract_zip_file(std::string_view id, std::uint32_t index, const fs::path& dir) {
  auto kept = capture_zip_listing(id);
  if (!kept) return std::unexpected(kept.error());
  if (!*kept) {
    auto listed = peek::list_capture_zip_in_time(*this, id);
    if (!listed) return std::unexpected(listed.error());
  }

  // Registration: this fetch under its index, with a stop under the capture's; an earlier fetch
  // of the index is stopped.
  std::shared_ptr<const ZipListing> listing;
  std::optional<CaptureStopSource> stop;
  std::optional<CaptureStopSource> replaced;
  std::uint64_t number = 0;
  const bool held = capture().change_capture_entry(id, [&](CaptureEntry& entry) {
    if (!entry.zip_listing) return;
    listing = entry.zip_listing;
    stop = entry.zip_stop.child();
    number = ++entry.zip_requests;
    auto [it, added] = entry.zip_fetches.try_emplace(index);
    if (!added) replaced = std::move(it->second.stop);
    it->second = capture::ZipFetch{.stop = *stop, .sequence = number};
  });
  if (!held || !listing) return std::unexpected(PeekError::cancelled);
  if (replaced) replaced->request_stop(CaptureStop::replaced);
  const Registration registration(*this, id, index, number);

  if (index >= listing->entries.size() || !extractable(listing->entries[index])) {
    return std::unexpected(PeekError::unsupported);
  }
  const engine::zipdir::ZipEntry& entry = listing->entries[index];
  // Every folder of the entry's path is dropped: the file lands in `dir` itself.
  const std::string name = engine::naming::sanitize_file_name(peek::archive_entry_name(entry.name));
  std::error_code made;
  fs::create_directories(dir, made);
  if (made) return std::unexpected(peek::report_save_error(made));
  auto target = engine::naming::unique_file_name(dir, name, peek::kPartSuffix);
  if (!target) return std::unexpected(PeekError::disk);
  fs::path part_path = engine::naming::os_string_concat(*target, peek::kPartSuffix);
  const int fd = ::open(part_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(peek::report_save_error({errno, std::system_category()}));
  PartFile part(std::move(part_path), fd);

  auto streamed = peek::extract_remote_entry(*this, *listing, entry, part.fd(), id, index, stop->token());
  part.close();
  if (stop->stop_requested()) return std::unexpected(PeekError::cancelled);
  if (!streamed) return std::unexpected(streamed.error());

  auto saved = move_into_place(part, dir, name, std::move(*target));
  if (!saved) return std::unexpected(saved.error());

  // A fresh copy of the settings; the scanner is looked up on the user's PATH.
  const antivirus::ScanVerdict verdict =
      antivirus::scan_file(settings().antivirus, *saved, antivirus::ScanOptions{.env = &user_environment()});
  if (std::holds_alternative<antivirus::verdict::Threat>(verdict)) {
    log::warn(peek::kLogTarget, "antivirus: threat in a file from an archive: " + saved->string());
    std::error_code ignored;
    fs::remove(*saved, ignored);
    return std::unexpected(PeekError::threat);
  }
  return std::move(*saved);
}

}  // namespace nuvex::core::manager::core
