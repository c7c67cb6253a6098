#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/stop_source.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"

namespace nuvex::core::manager::peek {
// The listing of a capture's remote ZIP archive (manager/peek/zip_listing.hpp).
struct ZipListing;
}  // namespace nuvex::core::manager::peek

namespace nuvex::core::manager::capture {

// Why a capture's ZIP fetches stop: the capture left the table (confirmed, cancelled), the fetch
// was cancelled by the page, or a newer fetch of the same entry replaced it.
enum class CaptureStop { left_table, cancelled, replaced };
using CaptureStopSource = concurrency::StopSource<CaptureStop>;

// One single-file fetch from a capture's ZIP archive, under a stop derived from the capture's.
struct ZipFetch {
  CaptureStopSource stop{};
  std::uint64_t sequence = 0;
};

// What the table of pending captures keeps for one id.
struct CaptureEntry {
  nuvex::core::capture::PendingCapture capture;
  // The download given to add_url (its address rewritten for a model-hub file page); the item is
  // built from it at confirmation, and the probe reads its request details.
  NewDownload addition;
  std::optional<std::string> fallback_name;
  // Raised when the entry leaves the table; every ZIP fetch of the capture stops with it.
  CaptureStopSource zip_stop{};
  std::map<std::uint32_t, ZipFetch> zip_fetches;  // by archive entry index
  std::uint64_t zip_requests = 0;                 // fetches asked for so far; each takes the next number
  // Set once by the first listing that succeeds; dropped when probed again with new credentials.
  std::shared_ptr<const peek::ZipListing> zip_listing;
};

}  // namespace nuvex::core::manager::capture
