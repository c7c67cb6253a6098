/*
 * Saves a single entry of a capture's remote ZIP as a file of its own and lets a running save be
 * stopped. extract_zip_file makes sure a listing is kept with the capture, takes the entry's slot
 * in zip_fetches, streams the data into a part file, moves that to a free name and has the result
 * scanned. cancel_zip_file and a later fetch of the same index reach a running one through the
 * stop held in that slot.
 */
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
#include "nuvex-core/manager/peek/part_file.hpp"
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
  // Example: fetch 4 of an entry is replaced by fetch 5, so the slot holds sequence 5 when fetch 4
  // ends; the numbers differ and the slot stays, which keeps fetch 5 open to cancelling. After
  // cancel_zip_file the slot is already gone and nothing is erased.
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

// zip_entry_views applies the same two tests, so an entry the pages see as extractable passes here
// too.
bool extractable(const engine::zipdir::ZipEntry& entry) {
  return !entry.name.ends_with('/') && peek::readable_alone(entry);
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
  // Requested once the table change is over, so nothing the stop sets off runs inside it. Without
  // a running fetch for the index `stop` is empty and the call does nothing.
  if (stop) stop->request_stop(CaptureStop::cancelled);
}

std::expected<fs::path, PeekError> Core::extract_zip_file(std::string_view id, std::uint32_t index, const fs::path& dir) {
  auto kept = capture_zip_listing(id);
  if (!kept) return std::unexpected(kept.error());
  // A null pointer means that no listing is kept yet. The new one is not taken from `listed`: it
  // is now kept with the capture, and the registration below reads it from there.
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
    // try_emplace leaves an existing slot untouched, so the earlier fetch's stop can be taken out
    // before the slot is overwritten.
    auto [it, added] = entry.zip_fetches.try_emplace(index);
    if (!added) replaced = std::move(it->second.stop);
    it->second = capture::ZipFetch{.stop = *stop, .sequence = number};
  });
  if (!held || !listing) return std::unexpected(PeekError::cancelled);
  if (replaced) replaced->request_stop(CaptureStop::replaced);
  // Built before the entry is tested, so every return below gives up the slot, even for an index
  // out of range. The return above needs no cleanup, as no slot was taken without a capture and a
  // listing.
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
  auto part = peek::PartFile::create(engine::naming::os_string_concat(*target, peek::kPartSuffix));
  if (!part) return std::unexpected(part.error());

  auto streamed = peek::extract_remote_entry(*this, *listing, entry, part->fd(), id, index, stop->token());
  part->close();
  // Tested before `streamed`, so a stopped fetch gives `cancelled` whatever error the broken-off
  // read returned, and even when all the data came in. The part file is removed when `part` is
  // destroyed.
  if (stop->stop_requested()) return std::unexpected(PeekError::cancelled);
  if (!streamed) return std::unexpected(streamed.error());

  // The name may have been taken meanwhile: a file is never replaced.
  auto saved = part->move_to(dir, name, std::move(*target));
  if (!saved) return std::unexpected(saved.error());

  // A fresh copy of the settings; the scanner is looked up on the user's PATH.
  const antivirus::ScanVerdict verdict =
      antivirus::scan_file(settings().antivirus, *saved, antivirus::ScanOptions{.env = &user_environment()});
  // The scan sees the file under its final name, and only a Threat verdict removes it; any other
  // verdict returns the path.
  if (std::holds_alternative<antivirus::verdict::Threat>(verdict)) {
    log::warn(peek::kLogTarget, "antivirus: threat in a file from an archive: " + saved->string());
    std::error_code ignored;
    fs::remove(*saved, ignored);
    return std::unexpected(PeekError::threat);
  }
  return std::move(*saved);
}

}  // namespace nuvex::core::manager::core
