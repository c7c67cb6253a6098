/*
 * Reads the directory of a pending capture's remote ZIP without downloading the archive, and turns
 * the result into rows for the pages. list_capture_zip copies the link out of the capture table,
 * opens the remote file, settles the archive's size and reads the directory with it. The entries
 * and the opened remote file then go together into one shared, constant ZipListing, from which
 * zip_entry_views makes its rows.
 */
#include <optional>
#include <string>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/capture_request.hpp"
#include "nuvex-core/manager/peek/log_target.hpp"
#include "nuvex-core/manager/peek/zip_listing.hpp"
#include "nuvex-engine/zipdir/remote_zip.hpp"

namespace nuvex::core::manager::peek {

namespace {

using engine::zipdir::RemoteListError;
using engine::zipdir::ZipEntry;

// The error is a variant of two kinds: a directory that the reader refused, or a failure of the
// engine while reading. Each has its own mapping in peek_error.cpp.
PeekError code_of(const RemoteListError& error) {
  if (const auto* dir = std::get_if<engine::zipdir::ZipDirError>(&error)) return peek_error_of(*dir);
  return peek_error_kind(std::get<engine::records::EngineError>(error));
}

}  // namespace

std::expected<std::shared_ptr<const ZipListing>, PeekError> list_capture_zip(core::Core& core, std::string_view id,
                                                                             std::stop_token stop) {
  std::optional<jobs::LinkRecord> link;
  std::optional<std::uint64_t> probed_size;
  // Only copies are taken inside the change; the request and the network reads work on them after
  // it has ended.
  const bool held = core.capture().change_capture_entry(id, [&](const capture::CaptureEntry& entry) {
    link = capture::link_record(entry.addition, entry.capture.file_name);
    probed_size = entry.capture.size;
  });
  if (!held) return std::unexpected(PeekError::cancelled);
  const settings::Settings snapshot = core.settings();
  auto request = jobs::request_for_capture(*link, snapshot);
  if (!request) return std::unexpected(PeekError::no_ranges);
  auto remote = engine::http::RemoteFile::open(*core.engine(), *request);
  if (!remote) return std::unexpected(peek_error_kind(remote.error()));

  std::uint64_t size = 0;
  if (probed_size) {
    size = *probed_size;
  } else {
    // The byte itself is not used: the read is made so that the server's answer fills in the
    // validators, whose total size is taken next.
    auto first = remote->read_exact_at(0, 1, stop);
    if (!first) return std::unexpected(peek_error_kind(first.error()));
    const std::optional<std::uint64_t> total = remote->context()->validators().total_size;
    if (!total) return std::unexpected(PeekError::no_ranges);
    size = *total;
  }

  auto listed = engine::zipdir::list_remote_zip(*remote, size, stop);
  // A total the server tells that differs from the one used: listed once more with it, and that
  // outcome stands.
  const std::optional<std::uint64_t> told = remote->context()->validators().total_size;
  // Example: the probe said 1000 bytes and the server tells 1200, so the directory is looked for
  // again with 1200. This also replaces a failure of the first try, since a wrong size points the
  // reader at the wrong end of the file. When no total is told, the first outcome stands.
  if (told && *told != size) listed = engine::zipdir::list_remote_zip(*remote, *told, stop);
  if (!listed) return std::unexpected(code_of(listed.error()));

  log::info(kLogTarget, "listed a ZIP before downloading it: " + std::to_string(listed->size()) + " entries");
  return std::make_shared<const ZipListing>(ZipListing{.entries = std::move(*listed), .remote = std::move(*remote)});
}

// Only the lowest flag bit counts: flags of 8 give 8 & 1 = 0 and pass, flags of 9 give 1 and are
// refused.
bool readable_alone(const ZipEntry& entry) {
  return (entry.method == 0 || entry.method == 8) && (entry.flags & 1U) == 0;
}

// Indexes keep their gaps: for "a/", "a/x" and "b" the views carry 1 and 2. extract_zip_file looks
// entries up by that number, so the position in the returned vector cannot stand in for it.
std::vector<core::ZipEntryView> zip_entry_views(const ZipListing& listing) {
  std::vector<core::ZipEntryView> views;
  views.reserve(listing.entries.size());
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    const ZipEntry& entry = listing.entries[i];
    if (entry.name.ends_with('/')) continue;
    // Told apart from `extractable`, because an entry that is not encrypted may still use a method
    // other than 0 or 8.
    const bool encrypted = engine::zipdir::is_encrypted(entry);
    views.push_back(core::ZipEntryView{.index = static_cast<std::uint32_t>(i),
                                       .path = entry.name,
                                       .size = entry.uncompressed_size,
                                       .encrypted = encrypted,
                                       .extractable = readable_alone(entry)});
  }
  return views;
}

}  // namespace nuvex::core::manager::peek
