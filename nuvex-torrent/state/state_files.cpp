/*
 * Stores and loads the list of torrents in the state folder, and builds the names of the files
 * kept beside it. Writing is all or nothing: every entry is converted to JSON before the disk is
 * touched, and errors go back to the caller as text. Reading is lenient: it returns whatever
 * entries can be read and reports trouble only in the log.
 */
#include "nuvex-torrent/state/state_files.hpp"

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-base/text/ascii.hpp"

namespace nuvex::torrent::state {
namespace {
constexpr std::string_view kTarget = "nuvex_torrent";
}

std::filesystem::path per_torrent_file(const std::filesystem::path& folder, std::string_view hash,
                                       std::string_view extension) {
  // Lower-casing leads every spelling of a hash to one file, also where file names are
  // case-sensitive. The extension brings its own dot.
  return folder / (text::ascii_lower(hash) + std::string(extension));
}

std::expected<void, std::string> write_session_file(const std::filesystem::path& folder,
                                                    std::span<const SessionEntry> entries) {
  json::Object torrents;
  for (const auto& entry : entries) {
    auto value = json::write_value(entry);
    if (!value) return std::unexpected(value.error().message());
    // A later entry with the same hash replaces the earlier one. The key is the hash as given, not
    // lower-cased here.
    torrents.insert_or_assign(entry.info_hash, std::move(*value));
  }
  json::Object document;
  document.emplace("version", json::Value(kSessionVersion));
  document.emplace("torrents", json::Value(std::move(torrents)));
  auto written = platform::write_file_atomic(folder / kSessionFile, json::to_text(json::Value(std::move(document))),
                                             0600, {.temp_path = folder / kSessionTemp});
  if (!written) {
    // The error code overload keeps a failed clean-up from throwing, so the caller gets the error
    // of the write itself.
    std::error_code ignored;
    std::filesystem::remove(folder / kSessionTemp, ignored);
    return std::unexpected(written.error().message());
  }
  return {};
}

std::vector<SessionEntry> read_session_file(const std::filesystem::path& folder) {
  std::vector<SessionEntry> entries;
  auto text = platform::read_whole_file(folder / kSessionFile);
  if (!text) return entries;
  auto document = json::parse(*text);
  if (!document) {
    log::warn(kTarget, "unreadable torrent session state; no torrent brought back",
              {{"error", document.error().message()}});
    return entries;
  }
  const auto* torrents = document->find("torrents");
  // A document that parses but has no "torrents" object gives an empty list without a warning.
  if (torrents == nullptr || !torrents->is_object()) return entries;
  for (const auto& [key, value] : *torrents->as_object()) {
    auto entry = json::read_value<SessionEntry>(value);
    if (!entry) {
      log::warn(kTarget, "skipped an unreadable torrent of the session state",
                {{"torrent", key}, {"error", entry.error().message()}});
      continue;
    }
    // The hash comes from the entry's own field, not from the object key, which serves only in the
    // warning. Lower-casing gives later comparisons one spelling.
    entry->info_hash = text::ascii_lower(entry->info_hash);
    entries.push_back(std::move(*entry));
  }
  return entries;
}

std::expected<void, std::string> write_state_bytes(const std::filesystem::path& path, std::span<const char> bytes) {
  // Mode 0600 lets only the owner read or write the file.
  auto written = platform::write_file_atomic(path, std::as_bytes(bytes), 0600);
  if (!written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace nuvex::torrent::state
