#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/stop_source.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"

namespace nuvex::core::manager::capture {

// Why a capture's ZIP fetches stop: the capture left the table (confirmed, cancelled).
enum class CaptureStop { left_table };
using CaptureStopSource = concurrency::StopSource<CaptureStop>;

// The listing of a remote ZIP archive's entries; defined by the ZIP reading.
struct ZipListing;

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
  std::shared_ptr<const ZipListing> zip_listing;  // dropped when probed again with new credentials
};

}  // namespace nuvex::core::manager::capture
