#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"

// The torrent state folder: "session.json" listing the torrents, and per torrent its metainfo
// ("<hash>.torrent") and resume record of present pieces ("<hash>.bitv").
namespace nuvex::torrent::state {

inline constexpr std::string_view kSessionFile = "session.json";
inline constexpr std::string_view kSessionTemp = "session.json.nuvex-tmp";
inline constexpr std::string_view kMetainfoExtension = ".torrent";
inline constexpr std::string_view kResumeExtension = ".bitv";
inline constexpr std::uint32_t kSessionVersion = 1;

// One torrent as the session brings it back.
struct SessionEntry {
  std::string info_hash;  // 40 lower-case hex digits
  std::string save_path;  // the folder the engine writes into
  bool paused = false;
  std::vector<std::uint8_t> file_priorities;  // per engine file index; empty: all files
  bool operator==(const SessionEntry&) const = default;
};

constexpr auto json_record(std::type_identity<SessionEntry>) {
  using json::field;
  return json::record<SessionEntry>("SessionEntry", field("info_hash", &SessionEntry::info_hash),
                                    field("save_path", &SessionEntry::save_path), field("paused", &SessionEntry::paused),
                                    field("file_priorities", &SessionEntry::file_priorities).or_default());
}

// "<folder>/<hash><extension>", the hash lower-cased.
std::filesystem::path per_torrent_file(const std::filesystem::path& folder, std::string_view hash,
                                       std::string_view extension);

// Writes "session.json" with the entries (keyed by their hash) through its temporary sibling.
std::expected<void, std::string> write_session_file(const std::filesystem::path& folder,
                                                    std::span<const SessionEntry> entries);

// The entries of "session.json"; none when it is missing. An entry that does not read is skipped
// with a warning naming it; a file that does not parse gives none, with a warning.
std::vector<SessionEntry> read_session_file(const std::filesystem::path& folder);

// Replaces one per-torrent file (temporary sibling, flush, rename).
std::expected<void, std::string> write_state_bytes(const std::filesystem::path& path, std::span<const char> bytes);

}  // namespace nuvex::torrent::state
